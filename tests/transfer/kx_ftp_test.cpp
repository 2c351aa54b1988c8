/*
 * Checks the parts of KX_Ftp around a transfer: look-ups in the cached listing, status codes and
 * their forwarding to the owner, error texts, the time left and connections through a proxy. The
 * look-up and tunnel tests talk to a real test server and are skipped when it does not run; the
 * others need no network. Status and time left depend on earlier calls, so the steps in those
 * tests build on each other and their order is part of what is checked.
 */
#include "lib/transfer/kx_ftp.h"

#include <gtest/gtest.h>

#include "platform/inet/wininet_codes.h"
#include "platform/runtime/clock.h"
#include "tests/platform/inet/ftp_test_server.h"
#include "tests/transfer/fake_ftp_owner.h"

namespace zorv {
namespace {

using test::FakeFtpOwner;
using test::FtpTestServer;
using test::writeFile;

// ftp_ has no owner here, so listing and look-ups have to work without a window to report to.
class KxFtpLookups : public ::testing::Test {
protected:
    void SetUp() override {
        FtpTestServer::settings("AllowPlain=1\n");
        // Made here and not as a plain member, so that the settings are written first.
        server_ = std::make_unique<FtpTestServer>();
        // A skip in SetUp also keeps the test body from running, so the body can count on a
        // running server.
        if (!server_->running())
            GTEST_SKIP() << "SKIPPED: no FTP test server: " << server_->problem();
        // Two names that differ in case and ending, plus a folder: enough to tell an exact look-up
        // from one that ignores case or matches the start of a name.
        writeFile(server_->root() / "README.TXT", std::string(1234, 'r'));
        writeFile(server_->root() / "readme.txt.bak", "b");
        std::filesystem::create_directories(server_->root() / "map");
        ASSERT_TRUE(ftp_.ConnectRemote(server_->host(), server_->user(), server_->password()));
    }
    std::unique_ptr<FtpTestServer> server_;
    KX_Ftp ftp_;
};

TEST_F(KxFtpLookups, ByExactNameAndRowNumber) {
    const auto& dir = ftp_.GetDirectory("*.*");
    ASSERT_EQ(dir.size(), 3u);
    // GetDirectory hands out the cache itself and not a copy, so dir changes with the next
    // GetDirectory call.
    EXPECT_EQ(&dir, &ftp_.Dir());
    EXPECT_EQ(ftp_.GetSize("README.TXT"), 1234);
    EXPECT_EQ(ftp_.GetAttrib("map"), "D");
    EXPECT_EQ(ftp_.GetAttrib("README.TXT"), "");
    EXPECT_FALSE(ftp_.GetDate("README.TXT").isNull());
    EXPECT_EQ(ftp_.GetTime("README.TXT").size(), 8u);
    // Row numbers run from 1 to the number of rows; name look-ups are exact.
    for (int row = 1; row <= 3; ++row) {
        // The names are taken from the rows themselves, so the test does not depend on the order
        // in which the server lists them.
        const std::string name = ftp_.GetName(row);
        EXPECT_EQ(ftp_.GetName(name), name);
        EXPECT_EQ(ftp_.GetSize(name), ftp_.GetSize(row));
    }
    // Near misses: other case, only the start, a space too many, empty, and a folder with a slash.
    for (const char* miss : {"readme.txt", "README", "README.TXT ", "", "map/"}) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(ftp_.GetName(std::string_view(miss)), "");
        // A miss gives the same 0 as an empty file would; GetName tells the two apart, since it
        // returns an empty text only for the miss.
        EXPECT_EQ(ftp_.GetSize(std::string_view(miss)), 0);
        EXPECT_TRUE(ftp_.GetDate(std::string_view(miss)).isNull());
        EXPECT_EQ(ftp_.GetTime(std::string_view(miss)), "");
        EXPECT_EQ(ftp_.GetAttrib(std::string_view(miss)), "");
    }
    // With three rows, 0 and 4 are the first numbers outside the range on either side.
    for (int row : {0, -1, 4, 1000}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ftp_.GetName(row), "");
        EXPECT_EQ(ftp_.GetSize(row), 0);
        EXPECT_TRUE(ftp_.GetDate(row).isNull());
    }
    // A mask replaces the cache whole.
    EXPECT_EQ(ftp_.GetDirectory("*.bak").size(), 1u);
    EXPECT_EQ(ftp_.GetSize("README.TXT"), 0);
}

TEST(KxFtpStatus, CodesTextsAndTheBusyFlag) {
    FakeFtpOwner owner;
    KX_Ftp ftp(&owner);
    EXPECT_EQ(ftp.Owner(), &owner);
    EXPECT_EQ(ftp.Status(), "");
    EXPECT_TRUE(ftp.Dir().empty());
    struct Case {
        int code;
        const char* text;
        bool forwarded;
    };
    // The four codes from 30 to 41 are busy codes: their text is stored but not passed to the
    // owner. Code 42 follows directly on 41 and is forwarded, which shows that a busy code does
    // not silence the next one. Numbers without a text of their own, such as 12 and 0, share one.
    const Case cases[] = {
        {10, "Seek FTP site... ", true},
        {11, "FTP Site found", true},
        {20, "Make connection with server...", true},
        {21, "Connection made with server", true},
        {30, "Send request...", false},
        {31, "Request send", false},
        {40, "Busy receiving...", false},
        {41, "Answer received", false},
        {42, "CTL answer received", true},
        {43, "Prefetch", true},
        {50, "Close connection...", true},
        {51, "Connection closed", true},
        {70, "Close handle ...", true},
        {100, "Request done", true},
        {110, "Redirect", true},
        {12, "Unknown FTP Status", true},
        {0, "Unknown FTP Status", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each code is judged by what it adds itself; an info left from the case before would
        // count as forwarded.
        owner.infos.clear();
        ftp.InternetStatus(0, c.code);
        EXPECT_EQ(ftp.Status(), c.text);
        EXPECT_EQ(!owner.infos.empty(), c.forwarded);
        if (c.forwarded) {
            EXPECT_EQ(owner.infos.back(), c.text);
        }
    }
    // 60 only clears the busy flag: no text, no events run.
    ftp.InternetStatus(0, 30);
    EXPECT_TRUE(ftp.frequentStatus());
    // Read after code 30, so that events run for that code do not count in the comparisons below.
    const int pumps = test::ui().pumps();
    owner.infos.clear();
    ftp.InternetStatus(0, 60);
    EXPECT_EQ(ftp.Status(), "Send request...");
    EXPECT_FALSE(ftp.frequentStatus());
    EXPECT_EQ(test::ui().pumps(), pumps);
    EXPECT_TRUE(owner.infos.empty());
    // After a busy code a written status is not forwarded; 51 clears the flag.
    ftp.InternetStatus(0, 41);
    ftp.Status("stil");
    EXPECT_TRUE(owner.infos.empty());
    ftp.InternetStatus(0, 51);
    // The text of 51 itself arrives, so the flag is cleared before the text is forwarded and not
    // after.
    EXPECT_EQ(owner.infos, (std::vector<std::string>{"Connection closed"}));
    // Counted from the same start as above: code 60 ran no events, and the three calls since then
    // ran them twice in all.
    EXPECT_EQ(test::ui().pumps(), pumps + 2);
    // An owner without FtpAddInfo only stores the text.
    test::BareOwner bare;
    KX_Ftp quiet(&bare);
    quiet.Status("alleen bewaard");
    EXPECT_EQ(quiet.Status(), "alleen bewaard");
}

TEST(KxFtpErrors, InetErrorMsg) {
    // Zero and negative numbers mean no text. The two inet codes have their own sentences, 2 gives
    // the system's text for that errno, and 12999 and 123456, which have neither, fall back to the
    // number.
    const std::pair<int, std::string> cases[] = {
        {0, ""},
        {-5, ""},
        {inet::ERROR_INTERNET_TIMEOUT, "The server did not answer in time."},
        {inet::ERROR_INTERNET_INVALID_OPERATION, "The operation is not valid here."},
        {2, "No such file or directory"},
        {12999, "Internet Error 12999"},
        {123456, "Internet Error 123456"},
    };
    for (const auto& [n, text] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(KX_Ftp::InetErrorMsg(n), text);
    }
}

TEST(KxFtpProxy, ProxyTextAndTunnel) {
    KX_Ftp ftp;
    // Opening a session only records how to connect. The host name is reserved for examples, and
    // still a session comes back.
    const auto s = ftp.OpenProxySession("agent", "proxy.example", 8080);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->proxyList(), "ftp=ftp://proxy.example:8080");
    EXPECT_EQ(s->accessType(), inet::INTERNET_OPEN_TYPE_PROXY);
    EXPECT_EQ(s->agent(), "agent");
    EXPECT_FALSE(ftp.ConnectFTPSite(nullptr, "host", "u", "p"));
    EXPECT_FALSE(ftp.ConnectProxy("agent", "host", "u", "p", "", 8080));
    // The session opened above belongs to the caller and is not kept in ftp, and the refused
    // ConnectProxy with an empty proxy name leaves none behind either.
    EXPECT_FALSE(ftp.internetHandle());
}

TEST(KxFtpTimeLeft, TextsAndHoldBack) {
    // Both limits belong to the shorter form: 60 is still plain seconds and 3600 still minutes,
    // while 61 and 3601 switch. In the longer forms the parts after the first get two digits: 3909
    // = 3600 + 5 * 60 + 9 gives 1:05:09.
    const std::pair<uint32_t, const char*> texts[] = {
        {0, ""},       {1, "1"},        {45, "45"},        {60, "60"},        {61, "1:01"},
        {309, "5:09"}, {3600, "60:00"}, {3601, "1:00:01"}, {3909, "1:05:09"}, {86399, "23:59:59"},
    };
    for (const auto& [s, text] : texts) EXPECT_EQ(KX_Ftp::TimeLeftText(s), text) << s;

    FakeFtpOwner owner;
    KX_Ftp ftp(&owner);
    const auto at = test::localTime(2024, 3, 10, 10, 0, 10);
    setClock([at] { return at; });
    const int start = 10 * 3600;  // ten seconds ago
    // passed 10 s: left = 10 * total / done - 10.
    struct Step {
        uint64_t done, total;
        const char* shown;
        uint32_t last;
    };
    // Each step is judged against the last value shown, so the order counts. After 100 a longer
    // time must reach 100 + 25: 110 is held back, 125 just passes.
    const Step steps[] = {
        {10000, 110000, "1:40", 100},  // 100
        {10000, 120000, "1:40", 100},  // 110: grows by less than a quarter
        {10000, 135000, "2:05", 125},  // 125 replaces it
        {10000, 100000, "1:30", 90},   // 90: smaller always shows
        {4000, 100000, "1:30", 90},    // a download shows nothing up to 5000 bytes
        {100000, 100000, "1:30", 90},  // nor when all is done
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.total);
        ftp.UpdateTimeLeft(s.done, s.total, start, false);
        EXPECT_EQ(owner.timeLeft.TextValue(), s.shown);
        EXPECT_EQ(ftp.LastShownTimeLeft(), s.last);
    }
    // An upload counts from the first byte; past midnight 86399 is added.
    ftp.UpdateTimeLeft(1000, 2000, start, true);
    EXPECT_EQ(owner.timeLeft.TextValue(), "10");
    const auto night = test::localTime(2024, 3, 11, 0, 0, 9);
    setClock([night] { return night; });
    // 10 * 3000 / 1000 - 10 = 20, double the 10 shown before, so it is not held back.
    ftp.UpdateTimeLeft(1000, 3000, 86399 - 1, true);  // passed = 9 + 86399 - 86398 = 10
    EXPECT_EQ(owner.timeLeft.TextValue(), "20");
    setClock({});
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

TEST(KxFtpProxy, ConnectsThroughAConnectProxy) {
    FtpTestServer::settings("AllowPlain=1\n");
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    // Stands between client and server and notes each target it is asked to connect to, so the
    // test can see that traffic took this way.
    test::ConnectProxy proxy;
    if (!proxy.running()) GTEST_SKIP() << "SKIPPED: no CONNECT proxy: " << proxy.problem();
    writeFile(server.root() / "via-proxy.txt", "getunneld");
    KX_Ftp ftp;
    ASSERT_TRUE(ftp.ConnectProxy("Zorv", server.host(), server.user(), server.password(),
                                 "127.0.0.1", proxy.port()))
        << ftp.errorDetail();
    EXPECT_EQ(ftp.internetHandle()->proxyList(),
              "ftp=ftp://127.0.0.1:" + std::to_string(proxy.port()));
    EXPECT_TRUE(ftp.Connected());
    EXPECT_EQ(ftp.RemoteHost(), server.host());
    EXPECT_EQ(ftp.GetDirectory("*.*").size(), 1u);
    EXPECT_EQ(ftp.GetSize("via-proxy.txt"), 9);
    // Control and data connections both went through the proxy.
    const std::string targets = proxy.targets();
    EXPECT_NE(targets.find("127.0.0.1:" + std::to_string(server.port())), std::string::npos);
    // One target a line. The control connection gives one and the listing needs a data connection
    // of its own, so fewer than two would mean that data went around the proxy.
    EXPECT_GE(std::count(targets.begin(), targets.end(), '\n'), 2) << targets;
    // A proxy that does not run: no connection handle.
    KX_Ftp other;
    // Stays in scope during the attempt, because its port is used in the call below.
    const test::ClosedPort dead;
    EXPECT_FALSE(other.ConnectProxy("Zorv", server.host(), server.user(), server.password(),
                                    "127.0.0.1", dead.port()));
    EXPECT_FALSE(other.connectionHandle());
    // The session is made before the proxy is contacted, so it remains when the connection fails.
    // With an empty proxy name, by contrast, not even a session is left.
    EXPECT_TRUE(other.internetHandle());
}

}  // namespace
}  // namespace zorv
