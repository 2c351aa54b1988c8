// The clock setter against a fake timedated on a private message bus.  Every
// test drops CAP_SYS_TIME first, so no route can change the machine's clock.

#include "platform/os/system_time.h"

#include <sys/capability.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QThread>
#include <QVariant>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "support/zorv_test.h"

namespace zorv {
namespace {

// What SetTime was called with.
struct SetTimeCall {
    QString signature;
    qlonglong usecUtc = 0;
    // Starts at the opposite of what the test expects, as do the two flags below, so a call
    // without its three arguments cannot pass.
    bool relative = true;
    bool interactive = false;
    // This is the flag in the message header, which is separate from the boolean argument kept in
    // `interactive`.
    bool interactiveFlag = false;
};

// Answers SetTime with success or with an error reply, and records the call.
class FakeTimedated : public QDBusVirtualObject {
public:
    explicit FakeTimedated(QString errorName) : errorName_(std::move(errorName)) {}

    // Runs in the thread the fake lives in, not in the test's. Returning false leaves a message
    // unhandled, so Qt answers it with an error of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.timedate1") ||
            message.member() != QLatin1String("SetTime"))
            return false;
        const QList<QVariant> args = message.arguments();
        {
            // The call is stored before the reply goes out, so whoever has the reply also finds
            // the call in the list. The lock covers only the storing, not the sending.
            std::lock_guard lock(mutex_);
            SetTimeCall c;
            c.signature = message.signature();
            if (args.size() == 3) {
                c.usecUtc = args[0].toLongLong();
                c.relative = args[1].toBool();
                c.interactive = args[2].toBool();
            }
            c.interactiveFlag = message.isInteractiveAuthorizationAllowed();
            calls_.push_back(c);
        }
        connection.send(errorName_.isEmpty()
                            ? message.createReply()
                            : message.createErrorReply(
                                  errorName_, QStringLiteral("Automatic time synchronization is "
                                                             "enabled")));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // Gives a copy made under the lock, so the test can go through it while the fake's thread is
    // still running.
    std::vector<SetTimeCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    QString errorName_;
    mutable std::mutex mutex_;
    std::vector<SetTimeCall> calls_;
};

// A private bus daemon; its address becomes the system bus of this process.
// Its socket lives in a folder of the test's own, removed with the bus.
class PrivateBus {
public:
    PrivateBus() : folder_(test::tempDir() / "bus") {
        std::filesystem::create_directories(folder_);
        const auto config = test::writeFile(
            folder_ / "bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>unix:dir=" +
                folder_.string() +
                "</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n");
        // --nofork keeps the daemon as the direct child, so that kill() reaches it.
        // --print-address makes it write its address to standard output, the only way the test
        // learns the socket name.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                       QString::fromStdString("--config-file=" + config.string())});
        // On failure the address stays empty, which the test checks before it uses the bus.
        if (!daemon_.waitForStarted(60000)) return;
        // Output may arrive in pieces, so this waits for a whole line. It gives up when 60 seconds
        // bring nothing new or the daemon ends.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(60000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        // The daemon has to be gone before its folder is removed. The error_code form keeps the
        // destructor from throwing when the removal fails.
        daemon_.kill();
        daemon_.waitForFinished(5000);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const QString& address() const { return address_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    QProcess daemon_;
    QString address_;
};

// The fake in a thread of its own, since the setter blocks the main thread.
class TimedatedOnBus {
public:
    TimedatedOnBus(const QString& address, QString errorName) : fake_(std::move(errorName)) {
        thread_.start();
        // Qt delivers bus messages in the thread an object lives in, so the move comes before the
        // registration. In the main thread SetTime would never be answered, as that thread is
        // blocked waiting for the reply.
        fake_.moveToThread(&thread_);
        connection_.emplace(QDBusConnection::connectToBus(address, QStringLiteral("timedated")));
        // The service name is taken last, so once a caller can see the name, the object behind it
        // already answers. A step that fails skips the rest and leaves registered_ false.
        registered_ = connection_->isConnected() &&
                      connection_->registerVirtualObject(
                          QStringLiteral("/org/freedesktop/timedate1"), &fake_) &&
                      connection_->registerService(QStringLiteral("org.freedesktop.timedate1"));
    }
    ~TimedatedOnBus() {
        // The object leaves the bus first, so no new message reaches the fake while the rest is
        // taken down. The thread must have ended before its QThread is destroyed, hence the wait.
        connection_->unregisterObject(QStringLiteral("/org/freedesktop/timedate1"));
        connection_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("timedated"));
        thread_.quit();
        thread_.wait();
    }
    bool registered() const { return registered_; }
    std::vector<SetTimeCall> calls() const { return fake_.calls(); }

private:
    QThread thread_;
    FakeTimedated fake_;
    std::optional<QDBusConnection> connection_;
    bool registered_ = false;
};

// Gives up the right to set the clock for the rest of the process. Dropping a capability needs no
// rights, so this also works where the process never had it.
bool dropClockCapability() {
    cap_t caps = cap_get_proc();
    if (!caps) return false;
    cap_value_t cap = CAP_SYS_TIME;
    cap_set_flag(caps, CAP_EFFECTIVE, 1, &cap, CAP_CLEAR);
    // Clearing the effective set alone would not be enough: a capability still permitted can be
    // raised again.
    cap_set_flag(caps, CAP_PERMITTED, 1, &cap, CAP_CLEAR);
    cap_set_flag(caps, CAP_INHERITABLE, 1, &cap, CAP_CLEAR);
    const bool ok = cap_set_proc(caps) == 0;
    cap_free(caps);
    cap_t now = cap_get_proc();
    // Starts as set, so when the state cannot be read back the answer is "not dropped" and the
    // test is skipped.
    cap_flag_value_t effective = CAP_SET;
    cap_get_flag(now, CAP_SYS_TIME, CAP_EFFECTIVE, &effective);
    cap_free(now);
    return ok && effective == CAP_CLEAR;
}

TEST(SystemTime, SetsTheClockThroughTimedatedOnTheSystemBus) {
    if (!dropClockCapability())
        GTEST_SKIP() << "SKIPPED: CAP_SYS_TIME could not be dropped, so the clock is not touched";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // A socket in the test's own folder shows that this is the private bus and not the machine's.
    EXPECT_TRUE(bus.address().startsWith(
        QString::fromStdString("unix:path=" + (bus.folder() / "dbus-").string())))
        << bus.address().toStdString();
    // Before the process's first use of the system bus.
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8().constData(), 1);

    struct Case {
        const char* name;
        QString errorName;  // empty: the fake answers with success
        bool present;
        bool result;
        std::string why;
    };
    const Case cases[] = {
        {"timedated sets the clock", {}, true, true, {}},
        {"automatic synchronisation is on",
         QStringLiteral("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"), true, false,
         "timedated did not set the clock: Automatic time synchronization is enabled "
         "(org.freedesktop.timedate1.AutomaticTimeSyncEnabled)"},
        {"no timedated: clock_settime without the capability",
         {},
         false,
         false,
         "clock_settime failed: Operation not permitted"},
    };
    SYSTEMTIME t;
    t.wYear = 2019;
    t.wMonth = 2;
    t.wDay = 2;
    t.wHour = 11;
    t.wMinute = 39;
    t.wSecond = 44;
    t.wMilliseconds = 250;
    // 1549107584 is 2019-02-02 11:39:44 in UTC: 1549065600 for midnight plus 11*3600 + 39*60 + 44
    // = 41984. The 250 milliseconds add 250000 microseconds.
    const qlonglong usec = 1549107584LL * 1000000 + 250000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each round and taken down at its end, so in the last case nobody owns the
        // service name and the setter falls back on clock_settime.
        std::optional<TimedatedOnBus> timedated;
        if (c.present) {
            timedated.emplace(bus.address(), c.errorName);
            ASSERT_TRUE(timedated->registered());
        }
        // A marker text: on success the setter must leave it alone, and on failure replace it.
        std::string why = "unchanged";
        EXPECT_EQ(SetSystemTime(t, &why), c.result);
        EXPECT_EQ(why, c.result ? "unchanged" : c.why);
        if (!timedated) continue;
        const auto calls = timedated->calls();
        // One request and no second try, also when the fake answers with an error.
        ASSERT_EQ(calls.size(), 1u);
        // D-Bus type codes: x is a 64-bit signed integer, b a boolean, so the call carries the
        // time and two flags.
        EXPECT_EQ(calls[0].signature, QStringLiteral("xbb"));
        EXPECT_EQ(calls[0].usecUtc, usec);
        EXPECT_FALSE(calls[0].relative);
        EXPECT_TRUE(calls[0].interactive);
        EXPECT_TRUE(calls[0].interactiveFlag);
    }
}

}  // namespace
}  // namespace zorv
