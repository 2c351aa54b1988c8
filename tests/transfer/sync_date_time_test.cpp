// Clock synchronisation against a scripted time server on 127.0.0.1, with
// the clock setter replaced: no test changes the machine's clock.

#include "lib/transfer/sync_date_time.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/capability.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "lib/general/diagnostic_log.h"
#include "lib/general/message.h"
#include "lib/transfer/internet_connection.h"
#include "platform/os/privileges.h"
#include "platform/settings/settings.h"
#include "support/zorv_test.h"

namespace zorv {
namespace {

// Per connection, in order: the bytes to send, then close or hold the connection open.
struct Answer {
    std::string bytes;
    // Held open, the client sees silence after the bytes; closed, it sees the end of the stream.
    // The two lead to different reasons in the tests.
    bool hold = false;
};

// Runs the script on its own thread, one answer for each accepted connection, and stops accepting
// when the answers are used up. The destructor ends the thread even if the client never connected.
class TimeServer {
public:
    explicit TimeServer(std::vector<Answer> answers) : answers_(std::move(answers)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname then tells which.
        // If a step fails, port_ stays 0.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(listen_, 8) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        // Started last, when the socket is listening and the members that run() uses are ready.
        thread_ = std::thread([this] { run(); });
    }
    ~TimeServer() {
        ::shutdown(listen_, SHUT_RDWR);
        ::close(listen_);
        // The shutdown above makes a waiting accept fail, which ends run(); without it this join
        // could wait forever. The held connections are closed after the join because the thread
        // may still add to them until then.
        thread_.join();
        for (int fd : held_) ::close(fd);
    }
    uint16_t port() const { return static_cast<uint16_t>(port_); }
    // Read by the test while the thread may still be counting, hence the atomic.
    int connections() const { return connections_; }

private:
    void run() {
        for (const auto& answer : answers_) {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            ++connections_;
            // MSG_NOSIGNAL turns a send to a client that has already gone into an error; otherwise
            // SIGPIPE would end the whole test program. The result is dropped on purpose, as the
            // client's side is what the tests judge.
            if (!answer.bytes.empty())
                (void)!::send(fd, answer.bytes.data(), answer.bytes.size(), MSG_NOSIGNAL);
            if (answer.hold)
                held_.push_back(fd);
            else
                ::close(fd);
        }
    }
    std::vector<Answer> answers_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::vector<int> held_;
    std::thread thread_;
};

// The length is given because the text holds zero bytes, at the first of which a plain C string
// would end. Most significant byte first it is 0xE0000000, the moment 2019-02-02 11:39:44.
const std::string kE0("\xE0\x00\x00\x00", 4);

// Day of the week and milliseconds must be 0: they are not filled in. 2 February 2019 was a
// Saturday, which would be 6.
bool sameMoment(const SYSTEMTIME& t, int y, int mo, int d, int h, int mi, int s) {
    return t.wYear == y && t.wMonth == mo && t.wDay == d && t.wHour == h && t.wMinute == mi &&
           t.wSecond == s && t.wDayOfWeek == 0 && t.wMilliseconds == 0;
}

TEST(TimeProtocol, CountsAsMoments) {
    struct Case {
        uint32_t seconds;
        int y, mo, d, h, mi, s;
    };
    // The protocol counts seconds from 1900 in 32 bits, which run out in 2036. Counts from
    // 2840140800, the start of 1990, belong to the first era; lower ones get 2^32 added. So 0
    // follows directly on 0xFFFFFFFF, and 2840140799 lies in 2126.
    const Case cases[] = {
        {0xE0000000u, 2019, 2, 2, 11, 39, 44}, {2840140800u, 1990, 1, 1, 0, 0, 0},
        {0xFFFFFFFFu, 2036, 2, 7, 6, 28, 15},  {0u, 2036, 2, 7, 6, 28, 16},  // the next era
        {2840140799u, 2126, 2, 7, 6, 28, 15},  // the last count of the next era
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const SYSTEMTIME t = timeProtocolMoment(c.seconds);
        EXPECT_TRUE(sameMoment(t, c.y, c.mo, c.d, c.h, c.mi, c.s))
            << t.wYear << "-" << t.wMonth << "-" << t.wDay << " " << t.wHour << ":" << t.wMinute
            << ":" << t.wSecond;
    }
}

class ClockSync : public ::testing::Test {
protected:
    void SetUp() override {
        // Stands in for the real setter: it notes the moment, and whether the privilege was up at
        // that point, and answers as the test wants. It refers to this fixture, so it must be
        // taken out before the fixture ends. A caller may pass no place for the reason.
        setClockSetterForTests([this](const SYSTEMTIME& t, std::string* why) {
            set_.push_back(t);
            raisedDuringSet_ = privilegeRaised("SeSystemtimePrivilege");
            if (!setterWorks_ && why) *why = "refused by the test";
            return setterWorks_;
        });
    }
    // Runs after a failed ASSERT too, so the replaced setter, the port and the TestVersie state do
    // not reach the next test.
    void TearDown() override {
        setClockSetterForTests({});
        setTimePortForTests(0);
        TestVersie(false);
    }
    void servers(const std::string& list) {
        const auto ini =
            test::writeFile(test::tempDir() / "zorv.ini", "[Clock]\nTimeServers=" + list + "\n");
        Settings::instance().load(ini.string());
    }
    std::vector<SYSTEMTIME> set_;
    bool setterWorks_ = true;
    bool raisedDuringSet_ = false;
};

// The developer traces that give the reason the clock was not set.
std::vector<std::string> notSetTraces() {
    std::vector<std::string> out;
    // Takes the traces that begin with this text and cuts them at the first carriage return, so
    // that only the reason is compared. Without one, find gives npos and substr keeps the whole
    // text.
    for (const auto& t : test::ui().traces())
        if (t.text.rfind("Klok niet gezet: ", 0) == 0)
            out.push_back(t.text.substr(0, t.text.find('\r')));
    return out;
}

TEST_F(ClockSync, OnlyExactlyFourBytesSetTheClock) {
    struct Case {
        Answer answer;
        bool set;
        std::string why;  // the reason traced when not set
    };
    // Holding the connection changes the reason only when nothing arrived: closed at once counts
    // as 0 bytes, silence as no answer in time. Four bytes are accepted either way, and a fifth
    // spoils the answer even while the connection stays open.
    const Case cases[] = {
        {{kE0, false}, true, ""},
        {{kE0, true}, true, ""},  // four bytes, then silence until the deadline
        {{std::string("\xE0\x00\x00", 3), false}, false, "127.0.0.1 sent 3 bytes instead of 4"},
        {{kE0 + "X", false}, false, "127.0.0.1 sent 5 bytes instead of 4"},
        {{kE0 + "X", true}, false, "127.0.0.1 sent 5 bytes instead of 4"},
        {{"", false}, false, "127.0.0.1 sent 0 bytes instead of 4"},  // closed at once
        {{"", true}, false, "127.0.0.1 did not answer in time"},      // silent
    };
    TestVersie(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.bytes.size());
        set_.clear();
        test::ui().clear();
        TimeServer server({c.answer});
        EXPECT_EQ(SyncDateTime("127.0.0.1", 300, server.port(), true), c.set);
        // Has to stop the test on a wrong count, because set_[0] is read below.
        ASSERT_EQ(set_.size(), c.set ? 1u : 0u);
        if (c.set) {
            EXPECT_TRUE(sameMoment(set_[0], 2019, 2, 2, 11, 39, 44));
            EXPECT_TRUE(notSetTraces().empty());
        } else {
            EXPECT_EQ(notSetTraces(), std::vector<std::string>{"Klok niet gezet: " + c.why});
        }
    }
    // Nobody listening, and an unknown host.
    const uint16_t closed = [] {
        // A server without answers, used for its port number. It is gone when the lambda returns,
        // so nobody listens on that port and the connection is refused.
        TimeServer gone({});
        return gone.port();
    }();
    test::ui().clear();
    EXPECT_FALSE(SyncDateTime("127.0.0.1", 300, closed, true));
    EXPECT_EQ(notSetTraces(),
              std::vector<std::string>{"Klok niet gezet: no connection with 127.0.0.1: "
                                       "Connection refused"});
    test::ui().clear();
    // Names ending in .invalid are reserved and do not resolve, so the look-up itself fails and no
    // connection is tried.
    EXPECT_FALSE(SyncDateTime("geen.host.invalid", 300, 37, true));
    EXPECT_EQ(notSetTraces(),
              std::vector<std::string>{
                  "Klok niet gezet: the time server geen.host.invalid is not known"});
    // The last case of the loop emptied the list and set nothing, so this covers that case and
    // both calls after it.
    EXPECT_TRUE(set_.empty());
}

TEST_F(ClockSync, TheLoopTriesTheServersInOrder) {
    struct Case {
        std::vector<Answer> answers;
        bool setterWorks;
        bool result;
        int connections;
        bool trace;
    };
    // A wrong answer sends the loop to the next server: three bytes from the first, then a good
    // answer, makes two connections. A setter that fails ends the loop after one, since another
    // server could not help.
    const Case cases[] = {
        {{{kE0}}, true, true, 1, false},
        {{{"\x01\x02\x03"}, {kE0}}, true, true, 2, true},
        {{{""}, {kE0 + "Y"}, {""}}, true, false, 3, false},
        {{{kE0}, {kE0}}, false, false, 1, false},  // the clock cannot be set: no next server
    };
    TestVersie(true);
    LogInfo("ONOFF", "ON");
    // Spaces around the names go, the order stays, and a name listed twice is kept twice.
    servers("127.0.0.1, localhost ,127.0.0.1");
    EXPECT_EQ(SyncDateTimeServers(),
              (std::vector<std::string>{"127.0.0.1", "localhost", "127.0.0.1"}));
    // The three entries lead to the same TimeServer, so its answers are used in the order of the
    // attempts.
    servers("127.0.0.1,127.0.0.1,127.0.0.1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connections);
        test::ui().clear();
        setterWorks_ = c.setterWorks;
        TimeServer server(c.answers);
        // SyncDateTimeLoop takes no port, so the test's port is put in from outside.
        setTimePortForTests(server.port());
        EXPECT_EQ(SyncDateTimeLoop(), c.result);
        EXPECT_EQ(server.connections(), c.connections);
        bool traced = false;
        // This trace appears when a later server gave the time; success with the first leaves
        // none, as the first case checks.
        for (const auto& t : test::ui().traces())
            traced = traced ||
                     t.text.rfind("Synchronisatie gelukt met server 2 dit is 127.0.0.1", 0) == 0;
        EXPECT_EQ(traced, c.trace);
    }
    // A clock not set leaves its reason in the program log.
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || e.text.find("refused by the test") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ClockSync, ThePrivilegeIsRaisedOnlyAroundSetting) {
    for (bool works : {true, false}) {
        SCOPED_TRACE(works);
        setterWorks_ = works;
        TimeServer server({{kE0}});
        // Finds out whether this process may raise the privilege at all, then lowers it again so
        // that the synchronisation starts without it. The expectation below follows from this, so
        // the test holds for root and for ordinary users.
        const bool permitted = KivEnablePrivilege("SeSystemtimePrivilege");
        KivDisablePrivilege("SeSystemtimePrivilege");
        // Otherwise a value from the round before would count when the setter is not reached.
        raisedDuringSet_ = false;
        EXPECT_EQ(SyncDateTime("127.0.0.1", 1000, server.port(), false), works);
        EXPECT_EQ(raisedDuringSet_, permitted);
        // Lowered again after a failed attempt as well as after a good one.
        EXPECT_FALSE(privilegeRaised("SeSystemtimePrivilege"));
    }
    // Other privilege names are refused, whatever rights the process has.
    EXPECT_FALSE(KivEnablePrivilege("SeShutdownPrivilege"));
    EXPECT_FALSE(KivDisablePrivilege("SeShutdownPrivilege"));
}

// No system bus, so no timedated; CAP_SYS_TIME dropped for good.  False when
// the capability could not be dropped.
bool dropEveryRouteToTheClock() {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zorv-no-bus", 1);
    // A working copy: nothing changes for the process until cap_set_proc below.
    cap_t caps = cap_get_proc();
    if (!caps) return false;
    cap_value_t cap = CAP_SYS_TIME;
    cap_set_flag(caps, CAP_EFFECTIVE, 1, &cap, CAP_CLEAR);
    // Clearing the effective set alone is not enough, because a capability that is still permitted
    // can be raised again.
    cap_set_flag(caps, CAP_PERMITTED, 1, &cap, CAP_CLEAR);
    cap_set_flag(caps, CAP_INHERITABLE, 1, &cap, CAP_CLEAR);
    // The result is kept so that caps can be freed before the return.
    const int dropped = cap_set_proc(caps);
    cap_free(caps);
    // Also tries to raise the privilege again; if that succeeds the answer is false and the
    // callers skip, so the real clock is not touched.
    return dropped == 0 && !privilegeRaised("SeSystemtimePrivilege") &&
           !KivEnablePrivilege("SeSystemtimePrivilege");
}

TEST(SystemTime, WithoutTimedatedAndWithoutTheCapabilityTheClockIsNotSet) {
    if (!dropEveryRouteToTheClock())
        GTEST_SKIP() << "SKIPPED: CAP_SYS_TIME could not be dropped, so the clock is not touched";
    // 2208988800 is the number of seconds from 1900 to 1970, which turns the system time into a
    // count of the time protocol. After 2036 the cast wraps, and timeProtocolMoment places the low
    // count in the next era.
    SYSTEMTIME now = timeProtocolMoment(static_cast<uint32_t>(std::time(nullptr) + 2208988800LL));
    std::string why;
    EXPECT_FALSE(SetSystemTime(now, &why));
    EXPECT_EQ(why, "clock_settime failed: Operation not permitted");
    SYSTEMTIME bad = now;
    // The reason below differs from the one above, so the date is checked before the system is
    // asked to set it.
    bad.wMonth = 13;
    EXPECT_FALSE(SetSystemTime(bad, &why));
    EXPECT_EQ(why, "the time is not a valid date and time");
}

// A good answer and no way to set the clock: FALSE, and the reason is traced.
TEST(SystemTime, WithoutAnyRouteSyncDateTimeTracesWhy) {
    if (!dropEveryRouteToTheClock())
        GTEST_SKIP() << "SKIPPED: CAP_SYS_TIME could not be dropped, so the clock is not touched";
    TestVersie(true);
    // With or without the step that raises the privilege the reason is the same: failing to raise
    // it does not end the attempt, and the setter's own error is what gets traced.
    for (bool noPrivilege : {true, false}) {
        SCOPED_TRACE(noPrivilege);
        test::ui().clear();
        TimeServer server({{kE0}});
        EXPECT_FALSE(SyncDateTime("127.0.0.1", 1000, server.port(), noPrivilege));
        EXPECT_EQ(notSetTraces(),
                  std::vector<std::string>{"Klok niet gezet: clock_settime failed: Operation not "
                                           "permitted"});
    }
    // Plain tests have no TearDown, so this one resets the state itself.
    TestVersie(false);
}

TEST(InternetConnection, NoInterfaceInANewNetworkNamespace) {
    // Removes any answer put in by a test, so that the real check runs.
    setInternetConnectedForTests({});
    if (::geteuid() != 0) GTEST_SKIP() << "SKIPPED: a new network namespace needs root";
    // A new namespace has just a loopback interface, and that is down. The calling thread stays in
    // it, so a network test that ran later in the same process would find no way out.
    if (::unshare(CLONE_NEWNET) != 0)
        GTEST_SKIP() << "SKIPPED: no new network namespace allowed here";
    EXPECT_FALSE(IsInternetConnected());
}

}  // namespace
}  // namespace zorv
