/*
 * Sets the system clock by asking timedated over D-Bus or, where that service is absent, by a
 * direct system call. The broken-down time is checked and turned into seconds once, before either
 * way is tried. Milliseconds are added separately, since the seconds count cannot hold them.
 */
#include "platform/os/system_time.h"

#include <time.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <cerrno>
#include <cstring>

namespace zorv {

namespace {

bool toEpoch(const SYSTEMTIME& t, int64_t& seconds) {
    if (t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wHour > 23 ||
        t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999)
        return false;
    tm parts{};
    parts.tm_year = t.wYear - 1900;
    parts.tm_mon = t.wMonth - 1;
    parts.tm_mday = t.wDay;
    parts.tm_hour = t.wHour;
    parts.tm_min = t.wMinute;
    parts.tm_sec = t.wSecond;
    // timegm carries excess days over into the next month and writes the result back: 30 February
    // 2023 becomes 2 March, so tm_mday is 2 instead of 30 and the date is refused.
    const time_t s = ::timegm(&parts);
    if (s == static_cast<time_t>(-1) || parts.tm_mday != t.wDay) return false;
    seconds = static_cast<int64_t>(s);
    return true;
}

void say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

}  // namespace

bool SetSystemTime(const SYSTEMTIME& utc, std::string* why) {
    int64_t seconds = 0;
    if (!toEpoch(utc, seconds)) {
        say(why, "the time is not a valid date and time");
        return false;
    }
    // SetTime takes microseconds since 1970: 1000 seconds and 250 milliseconds give 1000250000.
    const qlonglong usec = static_cast<qlonglong>(seconds) * 1000000 + utc.wMilliseconds * 1000;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.timedate1",
                                                           "/org/freedesktop/timedate1",
                                                           "org.freedesktop.timedate1", "SetTime");
        // The arguments are the time, "relative" as false because the time is absolute, and
        // "interactive" as true.
        call << usec << false << true;
        call.setInteractiveAuthorizationAllowed(true);
        // The call blocks for up to 120000 ms, two minutes, which leaves the user time to enter a
        // password.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 120000);
        if (reply.type() == QDBusMessage::ReplyMessage) return true;
        const QString name = reply.errorName();
        // Only these two errors mean that nobody answers to the name. Others, such as a refused
        // authorisation, end the attempt and are not bypassed by the direct call.
        const bool absent = name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                            name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
        if (!absent) {
            say(why, "timedated did not set the clock: " + reply.errorMessage().toStdString() +
                         " (" + name.toStdString() + ")");
            return false;
        }
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>(utc.wMilliseconds) * 1000000L;
    if (::clock_settime(CLOCK_REALTIME, &ts) != 0) {
        // errno is saved first, because building the message may change it.
        const int e = errno;
        say(why, std::string("clock_settime failed: ") + ::strerrordesc_np(e));
        return false;
    }
    return true;
}

}  // namespace zorv
