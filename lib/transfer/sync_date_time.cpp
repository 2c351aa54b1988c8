/*
 * Fetches the time over TCP and sets the system clock with it. syncOnce does the work for one
 * server: receive collects the raw bytes, timeProtocolMoment turns them into a UTC date and the
 * setter applies it. SyncDateTimeLoop walks the configured servers and uses the Outcome to decide
 * whether the next one is worth asking. Two function-local statics hold the replaceable setter and
 * port; they have no lock, so set them before a sync runs.
 */
#include "lib/transfer/sync_date_time.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "lib/dialogs/status_lines.h"
#include "lib/general/diagnostic_log.h"
#include "lib/general/message.h"
#include "platform/os/privileges.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"

namespace zorv {

namespace {

// The 70 years hold 17 leap days: (70 * 365 + 17) * 86400 = 2208988800.
constexpr int64_t k1900To1970 = 2208988800LL;
// k1900To1970 plus 631152000, the Unix time of 1 January 1990.
constexpr uint32_t k1900To1990 = 2840140800u;
constexpr char kPrivilege[] = "SeSystemtimePrivilege";

std::function<bool(const SYSTEMTIME&, std::string*)>& setterHook() {
    static std::function<bool(const SYSTEMTIME&, std::string*)> hook;
    return hook;
}

// Zero means no replacement. Only SyncDateTimeLoop looks here; SyncDateTime takes the port from
// its argument.
uint16_t& portHook() {
    static uint16_t port = 0;
    return port;
}

// Owns one descriptor, so a continue or return in receive closes it; copying is barred because two
// owners would close it twice.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Not below zero, since poll takes a negative timeout as waiting without end.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Connects and reads until the server closes, a fifth byte arrives or the
// deadline passes.  The bytes read; why it failed in `why`.
std::string receive(const std::string& host, uint16_t port, int timeoutMs, std::string& why) {
    // One deadline serves all addresses, for connecting and reading alike, so a host with several
    // addresses gets no extra time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() ||
        ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        why = "the time server " + host + " is not known";
        return {};
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, ::freeaddrinfo);
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, so that connect can return at once with EINPROGRESS and poll does the
        // waiting within the deadline.
        Socket s(
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (s.fd() < 0) continue;
        if (::connect(s.fd(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) continue;
            pollfd p{s.fd(), POLLOUT, 0};
            if (::poll(&p, 1, msLeft(deadline)) != 1) {
                why = "no connection with " + host + " in time";
                return {};
            }
            // poll also wakes for a refused connection, so SO_ERROR tells whether the connect
            // succeeded. A refusal moves on to the next address.
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len);
            if (err != 0) {
                why = "no connection with " + host + ": " + ::strerrordesc_np(err);
                continue;
            }
        }
        std::string bytes;
        char buf[8];
        // A fifth byte already proves the answer wrong, so a server that keeps sending cannot hold
        // the loop.
        while (bytes.size() < 5) {
            pollfd p{s.fd(), POLLIN, 0};
            const int left = msLeft(deadline);
            if (left == 0 || ::poll(&p, 1, left) != 1) {
                why = host + " did not answer in time";
                return bytes;
            }
            const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
            // A close and a read error both end here; the length check below decides whether the
            // answer counts.
            if (n <= 0) break;
            bytes.append(buf, static_cast<size_t>(n));
        }
        if (bytes.size() != 4)
            why = host + " sent " + std::to_string(bytes.size()) + " bytes instead of 4";
        return bytes;
    }
    if (why.empty()) why = "no connection with " + host;
    return {};
}

// The reason to the program log and, in test mode, a developer trace.
void report(const std::string& why) {
    LogInfo("ADDINFO", "Klok niet gezet: " + why);
    ToonMelding("SU", "Klok niet gezet: " + why, Value());
}

enum class Outcome { Set, NoTime, NotSet };

Outcome syncOnce(const std::string& server, int timeoutMs, uint16_t port, bool noPrivilege) {
    std::string why;
    const std::string bytes = receive(server, port, timeoutMs, why);
    if (bytes.size() != 4) {
        report(why);
        return Outcome::NoTime;
    }
    const auto b = [&](int i) {
        // Through unsigned char first: a signed char of 0xE5 would widen to 0xFFFFFFE5 and spoil
        // the higher bytes in the OR.
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    const SYSTEMTIME t = timeProtocolMoment((b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3));
    // Held only around the setter call, and given up whether the setter reports success or
    // failure.
    if (!noPrivilege) KivEnablePrivilege(kPrivilege);
    const bool set = setterHook() ? setterHook()(t, &why) : SetSystemTime(t, &why);
    if (!noPrivilege) KivDisablePrivilege(kPrivilege);
    if (set) return Outcome::Set;
    report(why.empty() ? "the clock could not be set" : why);
    return Outcome::NotSet;
}

}  // namespace

SYSTEMTIME timeProtocolMoment(uint32_t seconds) {
    int64_t since1900 = seconds;
    // A count of 0 becomes 4294967296; less 2208988800 that is Unix time 2085978496, or 7 February
    // 2036, 06:28:16. The sum needs the 64 bits.
    if (seconds < k1900To1990) since1900 += int64_t{1} << 32;
    const time_t unix = static_cast<time_t>(since1900 - k1900To1970);
    tm parts{};
    ::gmtime_r(&unix, &parts);
    SYSTEMTIME t;
    t.wYear = static_cast<uint16_t>(parts.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(parts.tm_mon + 1);
    t.wDay = static_cast<uint16_t>(parts.tm_mday);
    t.wHour = static_cast<uint16_t>(parts.tm_hour);
    t.wMinute = static_cast<uint16_t>(parts.tm_min);
    t.wSecond = static_cast<uint16_t>(parts.tm_sec);
    return t;
}

std::vector<std::string> SyncDateTimeServers() {
    std::vector<std::string> out;
    const std::string list = Settings::instance().value("Clock", "TimeServers");
    size_t start = 0;
    // For the last name `end` is list.size(), so `start` becomes one more and the loop ends. Blank
    // names are dropped: "a, ,b" gives a and b.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = AllTrim(list.substr(start, end - start));
        if (!name.empty()) out.push_back(name);
        start = end + 1;
    }
    return out;
}

bool SyncDateTime(const std::string& server, int timeoutMs, uint16_t port, bool noPrivilege) {
    return syncOnce(server, timeoutMs, port, noPrivilege) == Outcome::Set;
}

bool SyncDateTimeLoop() {
    const std::vector<std::string> servers = SyncDateTimeServers();
    const uint16_t port = portHook() ? portHook() : 37;
    bool result = false;
    VoortgangSl("Capt", "Tijdsynchronisatie");
    for (size_t i = 1; i <= servers.size(); ++i) {
        const std::string& host = servers[i - 1];
        VoortgangSl("Regel", TestVersie() ? host : "Server " + std::to_string(i) + " aanspreken");
        const Outcome o = syncOnce(host, 5000, port, true);
        if (o == Outcome::Set) {
            if (i > 1)
                ToonMelding(
                    "SU",
                    "Synchronisatie gelukt met server " + std::to_string(i) + " dit is " + host,
                    Value(AlgShellWindow()));
            result = true;
            break;
        }
        if (o == Outcome::NotSet) break;  // another server cannot set it either
    }
    // Reached after success, failure and an empty server list alike, so the progress begun with
    // "Capt" is ended.
    VoortgangSl("End", "");
    return result;
}

void setClockSetterForTests(std::function<bool(const SYSTEMTIME&, std::string*)> setter) {
    setterHook() = std::move(setter);
}

void setTimePortForTests(uint16_t port) {
    portHook() = port;
}

}  // namespace zorv
