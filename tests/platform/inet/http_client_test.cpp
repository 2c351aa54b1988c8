// The HTTP object against a small threaded python server on 127.0.0.1 that
// records every request it gets.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/inet/http.h"
#include "platform/net/curl_api.h"
#include "platform/os/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/recording_ui.h"
#include "support/ready_server.h"
#include "support/system_certificates.h"
#include "support/zorv_test.h"

namespace zorv {
namespace {

using test::readFile;
using test::tempDir;
using test::writeFile;

// One request as the server script logged it. Headers stay a list of pairs, so order, spelling and
// duplicates survive. The port is the client's end of the connection: two requests with the same
// port came over the same connection.
struct Seen {
    std::string method, path, version, body;
    std::vector<std::pair<std::string, std::string>> headers;
    int port = 0;
    // Matches the name without regard to case, as HTTP does, and returns each value found.
    // Comparing the result with a one-element vector therefore also proves that the header was not
    // sent twice.
    std::vector<std::string> values(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& [k, v] : headers)
            if (QString::fromStdString(k).compare(QString::fromStdString(name),
                                                  Qt::CaseInsensitive) == 0)
                out.push_back(v);
        return out;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& h : headers) out.push_back(h.first);
        return out;
    }
};

// Runs the python server as a child process for the life of the object. The two share a folder
// under tempDir: the script leaves its request log and CA certificate there and this class reads
// them back. Servers alive in the same test need different names, or they would share that folder.
class HttpTestServer {
public:
    explicit HttpTestServer(const std::string& name, std::vector<std::string> options = {})
        : dir_(tempDir() / name) {
        std::filesystem::create_directories(dir_);
        std::vector<std::string> argv = {
            "/usr/bin/python3",
            std::string(ZORV_SOURCE_DIR) + "/tests/platform/inet/http_server.py", "--dir",
            dir_.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        // Port 0 means the start failed, with the reason in problem_; running() rests on this.
        port_ = test::startWithReadyLine(process_, argv, "the HTTP server script", problem_);
    }
    ~HttpTestServer() {
        // The check on the pid matters: kill with pid 0 would signal the whole process group of
        // the test itself.
        if (process_.pid() > 0) {
            ::kill(process_.pid(), SIGKILL);
            // Reaps the killed child, so that no zombie stays behind.
            process_.waitFor(std::chrono::seconds(5));
        }
    }
    bool running() const { return port_ != 0; }
    const std::string& problem() const { return problem_; }
    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string caFile() const { return (dir_ / "ca.pem").string(); }
    // Reads the whole log again at each call, so the result holds all requests since the server
    // started. Tests count on from the earlier total instead of expecting a fresh list.
    std::vector<Seen> requests() const {
        std::vector<Seen> out;
        std::istringstream lines(readFile(dir_ / "requests"));
        for (std::string line; std::getline(lines, line);) {
            // The log holds one JSON object a line.
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            // The body is logged as hex, which lets arbitrary bytes, zero included, pass through
            // JSON unchanged. The empty braces are the headers, filled in below.
            Seen s{o["method"].toString().toStdString(),
                   o["path"].toString().toStdString(),
                   o["version"].toString().toStdString(),
                   QByteArray::fromHex(o["body"].toString().toLatin1()).toStdString(),
                   {},
                   o["port"].toInt()};
            for (const auto& h : o["headers"].toArray())
                s.headers.emplace_back(h.toArray()[0].toString().toStdString(),
                                       h.toArray()[1].toString().toStdString());
            out.push_back(std::move(s));
        }
        return out;
    }

private:
    std::filesystem::path dir_;
    Process process_;
    std::string problem_;
    int port_ = 0;
};

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself,
// before the first use of the server.
#define REQUIRE_HTTP_SERVER(server) \
    if (!(server).running()) GTEST_SKIP() << "SKIPPED: no HTTP test server: " << (server).problem()

// Without a Timeout line the time-out is 90 s: a TLS start of a client built
// with sanitizers on a loaded machine can take half a minute.
void settings(const std::string& lines) {
    // A Timeout line from the caller takes the place of the default, so the file does not hold
    // two.
    const std::string timeout = lines.find("Timeout=") == std::string::npos ? "Timeout=90\n" : "";
    // The file is written anew with just the [Http] section, so lines from an earlier call are not
    // in it.
    const auto ini = writeFile(tempDir() / "zorv.ini", "[Http]\n" + timeout + lines);
    Settings::instance().load(ini.string());
}

TEST(HttpRequests, HeaderDefaultsAndExactlyTheCallersLines) {
    settings("");
    HttpTestServer server("plain");
    REQUIRE_HTTP_SERVER(server);
    struct Case {
        std::string method, header, data;
        std::vector<std::string> names;  // after Host and User-Agent
        std::string contentType, accept;
    };
    const Case cases[] = {
        {"POST",
         "",
         "a=1",
         {"Content-Type", "Accept", "Content-Length"},
         "application/x-www-form-urlencoded",
         "*/*"},
        {"post", "", "", {"Accept"}, "", "*/*"},
        {"GET", "", "", {"Accept"}, "", "*/*"},
        {"GET", "X-Eigen: ja\r\n", "", {"X-Eigen"}, "", ""},
        {"PUT",
         "Content-Type: text/plain\r\n",
         "tekst",
         {"Content-Type", "Content-Length"},
         "text/plain",
         ""},
    };
    // One object serves all the cases, so a header of one request, such as X-Eigen, would be
    // noticed if it leaked into the next. Its argument is the User-Agent.
    CHttp http("Zorv testagent");
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.header);
        // The server answers with the method it got; "post" must arrive in lower case, as given.
        EXPECT_EQ(
            http.GetDocumentByGetOrPost(server.host(), "/pad?x=1", c.data, c.header, c.method),
            "OK " + c.method);
        const auto seen = server.requests();
        // Each call must cause exactly one request. A wrong count ends the test here, before
        // back() could be called on an empty list.
        ASSERT_EQ(seen.size(), ++n);
        const Seen& s = seen.back();
        EXPECT_EQ(s.method, c.method);
        EXPECT_EQ(s.path, "/pad?x=1");
        EXPECT_EQ(s.version, "HTTP/1.1");
        std::vector<std::string> names = {"Host", "User-Agent"};
        names.insert(names.end(), c.names.begin(), c.names.end());
        auto sorted = [](std::vector<std::string> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        // Sorting leaves the order of the headers free, but an extra, missing or doubled header
        // still makes the lists differ.
        EXPECT_EQ(sorted(s.names()), sorted(names));
        EXPECT_EQ(s.values("User-Agent"), std::vector<std::string>{"Zorv testagent"});
        EXPECT_EQ(s.values("Host"), std::vector<std::string>{server.host()});
        // An empty text means there is no value to compare; that the header is absent was already
        // shown by the names.
        if (!c.contentType.empty()) {
            EXPECT_EQ(s.values("Content-Type"), std::vector<std::string>{c.contentType});
        }
        if (!c.accept.empty()) {
            EXPECT_EQ(s.values("Accept"), std::vector<std::string>{c.accept});
        }
        EXPECT_EQ(s.body, c.data);
    }
}

TEST(HttpRequests, BinaryBodiesWithOneContentLength) {
    settings("");
    HttpTestServer server("plain");
    REQUIRE_HTTP_SERVER(server);
    std::string body;
    // The bytes run from 0 to 255 and start over, so the very first is zero: code that took the
    // body for a C string would send nothing.
    for (int i = 0; i < 3000; ++i) body += static_cast<char>(i % 256);
    CHttp http;
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // The answer holds each byte value once and must not be cut at the zero byte either.
    EXPECT_EQ(http.GetDocumentByGetOrPost(server.host(), "/binary", body, "", "POST"), all);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, body);
    // A single value in the list: the length must not be sent twice.
    EXPECT_EQ(seen[0].values("Content-Length"), std::vector<std::string>{"3000"});

    // A file posted: "/" as object, HTTP/1.0, the file headers, the file's bytes.
    const auto file = writeFile(tempDir() / "post.bin", body);
    CHttp poster;
    EXPECT_EQ(poster.PostToDocumentOnserver(server.host(), file.string()), "OK POST");
    seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    const Seen& s = seen[1];
    EXPECT_EQ(s.path, "/");
    EXPECT_EQ(s.version, "HTTP/1.0");
    EXPECT_EQ(s.body, body);
    EXPECT_EQ(s.values("Content-Length"), std::vector<std::string>{"3000"});
    EXPECT_EQ(s.values("Accept-Language"), std::vector<std::string>{"en"});
    EXPECT_EQ(s.values("Connection"), std::vector<std::string>{"Keep-Alive"});
    EXPECT_EQ(s.values("Content-Type"),
              std::vector<std::string>{"application/x-www-form-urlencoded"});
    // HTTP libraries such as libcurl can add these two headers on their own; a posted file must go
    // out without them.
    EXPECT_TRUE(s.values("Accept").empty());
    EXPECT_TRUE(s.values("Expect").empty());
}

// A CHttp keeps one connection and uses it again just while the host text, the port and the flag
// stay the same. The client ports in the server's log show whether a new connection was made.
TEST(HttpRequests, OneConnectionPerHostPortAndFlag) {
    settings("");
    HttpTestServer first("first");
    HttpTestServer second("second");
    REQUIRE_HTTP_SERVER(first);
    REQUIRE_HTTP_SERVER(second);
    CHttp http;
    EXPECT_EQ(http.GetDocumentByGetOrPost(first.host(), "/a"), "OK GET");
    EXPECT_EQ(http.GetDocumentByGetOrPost(first.host(), "/b"), "OK GET");
    auto seen = first.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].port, seen[1].port) << "kept alive";
    // Another port, then back: a new connection each time.
    EXPECT_EQ(http.GetDocumentByGetOrPost(second.host(), "/c"), "OK GET");
    // The first server is still running, but its connection was given up when the second was
    // called.
    EXPECT_EQ(http.GetDocumentByGetOrPost(first.host(), "/d"), "OK GET");
    // Another host text of the same server (numeric: no name lookup needed).
    EXPECT_EQ(http.GetDocumentByGetOrPost("127.1:" + std::to_string(first.port()), "/e"), "OK GET");
    seen = first.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NE(seen[2].port, seen[1].port);
    EXPECT_NE(seen[3].port, seen[2].port);

    // The form post: HTTP/1.0, the form header, the same connection rules.
    CHttp form;
    EXPECT_EQ(form.GetDocumentByForm(first.host(), "/form", "naam=Jan&stad=Zwolle"), "OK POST");
    seen = first.requests();
    // Two requests at first, then /d, /e and now the form.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[4].version, "HTTP/1.0");
    EXPECT_EQ(seen[4].body, "naam=Jan&stad=Zwolle");
    EXPECT_EQ(seen[4].values("Content-Type"),
              std::vector<std::string>{"application/x-www-form-urlencoded"});
}

TEST(HttpRequests, FailureTexts) {
    // Two different closed ports, so that the failure text shows whether the default server or the
    // one passed in was tried.
    const test::ClosedPort closedDefault, closed;
    settings("DefaultServer=127.0.0.1:" + std::to_string(closedDefault.port()) + "\n");
    const std::string refused = "127.0.0.1:" + std::to_string(closed.port());
    // A folder exists but cannot be read as a file, which has to give another text than a missing
    // path.
    const auto dir = tempDir() / "een-map";
    std::filesystem::create_directories(dir);
    const auto file = writeFile(tempDir() / "bestand.txt", "inhoud");
    struct Case {
        std::function<std::string(CHttp&)> call;
        std::string expected;
    };
    // The texts tell two stages apart: an empty or unknown host fails at connecting, a refused
    // port at sending. Names under .invalid are reserved and do not resolve. An absent server,
    // nullopt, means DefaultServer, whereas an empty one is an error for the form call.
    // GetDocumentByGetOrPost gives an empty string for both stages.
    const Case cases[] = {
        {[](CHttp& h) { return h.GetDocumentByForm("", "/x", "a=1"); },
         "FORM_ERROR: Connect niet juist gemaakt"},
        {[](CHttp& h) { return h.GetDocumentByForm("geen.host.invalid", "/x", "a=1"); },
         "FORM_ERROR: Connect niet juist gemaakt"},
        {[&](CHttp& h) { return h.GetDocumentByForm(refused, "/x", "a=1"); },
         "FORM_ERROR: Request niet juist verzonden"},
        {[](CHttp& h) { return h.PostToDocumentOnserver("127.0.0.1", "/geen/bestand.txt"); },
         "FOUT: /geen/bestand.txt bestaat niet."},
        {[&](CHttp& h) { return h.PostToDocumentOnserver("127.0.0.1", dir.string()); },
         "FOUT: " + dir.string() + " kan niet geopend worden."},
        {[&](CHttp& h) { return h.PostToDocumentOnserver("geen.host.invalid", file.string()); },
         "FOUT: geen verbinding kunnen maken met geen.host.invalid."},
        {[&](CHttp& h) { return h.PostToDocumentOnserver(refused, file.string()); },
         "FOUT: verzending naar " + refused + " mislukt."},
        {[&](CHttp& h) { return h.PostToDocumentOnserver(std::nullopt, file.string()); },
         "FOUT: verzending naar " + Settings::instance().value("Http", "DefaultServer") +
             " mislukt."},
        {[&](CHttp& h) { return h.GetDocumentByGetOrPost(refused, "/x"); }, ""},
        {[](CHttp& h) { return h.GetDocumentByGetOrPost("geen.host.invalid", "/x"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new object per case, so that no state of a failed call reaches the next.
        CHttp http;
        EXPECT_EQ(c.call(http), c.expected);
    }
}

TEST(HttpRequests, SecureRequestsCheckTheCertificateAndKeep443) {
    settings("");
    HttpTestServer server("tls", {"--tls"});
    REQUIRE_HTTP_SERVER(server);
    CHttp http;
    // No CaFile is set yet, so the server's test CA is unknown and the call must fail.
    EXPECT_EQ(http.GetDocumentByGetOrPost(server.host(), "/x", "", "", "GET", std::nullopt,
                                          INTERNET_FLAG_SECURE),
              "")
        << "untrusted";
    // Port reads 443 after a secure request, even though the connection goes to the port in the
    // host text.
    EXPECT_EQ(http.Port, 443);
    // The refusal has to come before the request is sent, so the server has seen none.
    EXPECT_TRUE(server.requests().empty());
    // The same CHttp is used again: the new CaFile must count from the next request on, not just
    // for objects made later.
    settings("CaFile=" + server.caFile() + "\n");
    EXPECT_EQ(http.GetDocumentByGetOrPost(server.host(), "/x", "", "", "GET", std::nullopt,
                                          INTERNET_FLAG_SECURE),
              "OK GET");
    EXPECT_EQ(http.Port, 443);
    // The same host and port without the flag is another connection: plain HTTP to a TLS port
    // fails.
    EXPECT_EQ(http.GetDocumentByGetOrPost(server.host(), "/y"), "");
    // Just the trusted request arrived; neither the first try nor /y left a trace.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/x");
}

// The first request goes out without credentials. Only when the server answers with a challenge is
// it repeated, now with the Authorization header, so a call to /auth makes two log entries and a
// call to /open makes one.
TEST(HttpRequests, ThePasswordGoesOnlyInAnswerToTheServersChallenge) {
    settings("");
    HttpTestServer server("auth");
    REQUIRE_HTTP_SERVER(server);
    struct Case {
        std::string method, path, data;
        std::vector<std::string> authorization;  // per request the server saw, "" for none
        std::string result;
    };
    // Basic authentication is the base64 form of "user:password".
    const std::string basic = "Basic " + QByteArray("jan:geheim").toBase64().toStdString();
    const Case cases[] = {
        {"GET", "/auth/lijst", "", {"", basic}, "OK GET"},
        {"POST", "/auth/post", "a=1", {"", basic}, "OK POST"},
        {"GET", "/open", "", {""}, "OK GET"},  // no challenge: never sent
    };
    // Index of the first log entry of the current case, as the log keeps growing: 0, then 2, then
    // 4.
    size_t before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new object each time, so a challenge met in one case cannot lead to a password being
        // sent in the next.
        CHttp http;
        http.UserName = "jan";
        http.Password = "geheim";
        EXPECT_EQ(http.GetDocumentByGetOrPost(server.host(), c.path, c.data, "", c.method),
                  c.result);
        const auto seen = server.requests();
        ASSERT_EQ(seen.size(), before + c.authorization.size());
        for (size_t i = 0; i < c.authorization.size(); ++i) {
            const Seen& s = seen[before + i];
            EXPECT_EQ(s.path, c.path);
            // Holds for both requests of a pair: the body is sent in full again with the repeat.
            EXPECT_EQ(s.body, c.data);
            const auto sent = s.values("Authorization");
            EXPECT_EQ(sent, c.authorization[i].empty()
                                ? std::vector<std::string>{}
                                : std::vector<std::string>{c.authorization[i]});
        }
        before = seen.size();
    }
}

TEST(HttpRequests, ACaFileAddsTrustToTheSystemsCertificates) {
    // Server "system" is signed by a CA that the system's certificate file
    // holds, server "extra" by one that only [Http] CaFile names.  The
    // system's file is replaced by the test CA only inside a mount namespace
    // of this test process.
    std::string bundle;
    // Must come before the mount below, which would otherwise change the certificates outside this
    // process. An empty text means it worked and bundle names the file to cover; otherwise the
    // text is the reason to skip.
    if (const std::string why = test::privateCertificateStore(bundle); !why.empty())
        GTEST_SKIP() << why;
    HttpTestServer system("system", {"--tls"});
    HttpTestServer extra("extra", {"--tls"});
    REQUIRE_HTTP_SERVER(system);
    REQUIRE_HTTP_SERVER(extra);
    // A bind mount lays the test CA over the system's file without writing to that file.
    ASSERT_EQ(::mount(system.caFile().c_str(), bundle.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    struct Case {
        std::string ini;
        bool systemPasses, extraPasses;
    };
    // The second row shows that CaFile adds to the system's certificates instead of replacing
    // them. In the third the file does not exist, and then even the server the system trusts is
    // refused.
    const Case cases[] = {
        {"", true, false},
        {"CaFile=" + extra.caFile() + "\n", true, true},
        {"CaFile=" + (tempDir() / "geen.pem").string() + "\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        settings(c.ini);
        for (const auto* server : {&system, &extra}) {
            // A kept connection would skip the certificate check, so each try gets its own object.
            CHttp http;
            const bool passes =
                http.GetDocumentByGetOrPost(server->host(), "/x", "", "", "GET", std::nullopt,
                                            INTERNET_FLAG_SECURE) == "OK GET";
            EXPECT_EQ(passes, server == &system ? c.systemPasses : c.extraPasses)
                << http.lastError();
        }
    }
}

TEST(HttpRequests, ANotFoundPageComesBackAndASilentServerTimesOut) {
    // Keeps the wait for the silent server short.
    settings("Timeout=1\n");
    HttpTestServer server("plain");
    HttpTestServer silent("silent", {"--silent"});
    REQUIRE_HTTP_SERVER(server);
    REQUIRE_HTTP_SERVER(silent);
    CHttp http;
    // An error page is returned like any other document; the caller has to look at statusCode() to
    // tell them apart.
    EXPECT_EQ(http.GetDocumentByGetOrPost(server.host(), "/404"), "<html>niet gevonden</html>");
    EXPECT_EQ(http.statusCode(), 404);
    CHttp waiting;
    EXPECT_EQ(waiting.GetDocumentByGetOrPost(silent.host(), "/x"), "");
    // The empty result alone could also be an empty page; lastError() tells that the request
    // failed.
    EXPECT_FALSE(waiting.lastError().empty());
    // Also shows that the object can be used again after a time-out. The silent server does accept
    // connections, so the failure is one of the request, not of connecting.
    EXPECT_EQ(waiting.GetDocumentByForm(silent.host(), "/x", "a=1"),
              "FORM_ERROR: Request niet juist verzonden");
}

// Notes when the request loop first lets window events run: the request is
// under way by then, so the setting up of the call is not timed.
class FirstPumpUi : public RecordingUi {
public:
    // Empty until the first pump, so a call that did not pump at all can be told from one that
    // did.
    std::optional<std::chrono::steady_clock::time_point> first;
    void pumpEvents() override {
        RecordingUi::pumpEvents();
        // Later pumps leave the time alone; it marks the start of the wait.
        if (!first) first = std::chrono::steady_clock::now();
    }
};

// A body just sent must not count as traffic: every request to a server that
// answers nothing ends at the time-out, not seconds after it.
TEST(HttpRequests, RequestsToASilentServerEndAtTheTimeout) {
    settings("Timeout=1\n");
    HttpTestServer silent("silent", {"--silent"});
    REQUIRE_HTTP_SERVER(silent);
    const std::string file = writeFile(tempDir() / "body.txt", std::string(2000, 'b')).string();
    struct Case {
        const char* what;
        std::function<std::string(CHttp&)> call;
        std::string result;
    };
    // Covers the three ways to send a body, with a GET beside them for comparison. Each must end
    // with its usual failure result.
    const Case cases[] = {
        {"GET", [&](CHttp& h) { return h.GetDocumentByGetOrPost(silent.host(), "/x"); }, ""},
        {"POST",
         [&](CHttp& h) { return h.GetDocumentByGetOrPost(silent.host(), "/x", "a=1", "", "POST"); },
         ""},
        {"form", [&](CHttp& h) { return h.GetDocumentByForm(silent.host(), "/x", "a=1&b=2"); },
         "FORM_ERROR: Request niet juist verzonden"},
        {"file", [&](CHttp& h) { return h.PostToDocumentOnserver(silent.host(), file); },
         "FOUT: verzending naar " + silent.host() + " mislukt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto owned = std::make_unique<FirstPumpUi>();
        // setUi takes over the object, so this plain pointer is kept to read the time afterwards.
        // It must not be used once the earlier UI is put back.
        FirstPumpUi* pumps = owned.get();
        auto previous = setUi(std::move(owned));
        CHttp http;
        EXPECT_EQ(c.call(http), c.result);
        const auto end = std::chrono::steady_clock::now();
        // Without a pump there is no starting point to measure from.
        ASSERT_TRUE(pumps->first);
        // The time-out is 1 s; the other 2 s are room for a slow machine.
        EXPECT_LT(end - *pumps->first, std::chrono::seconds(3));
        // Puts the earlier UI back, so the next case and later tests do not run on this one.
        setUi(std::move(previous));
    }
}

}  // namespace
}  // namespace zorv
