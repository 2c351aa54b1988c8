/*
 * Runs the FTP client against a test server and checks three sides of each exchange: what the
 * client returns, which error number it keeps, and what the server saw in its command log or has
 * on disk. The settings text written before a connection decides whether plain FTP is allowed and
 * which certificates count. Tests of the fixture start with plain FTP allowed, while the TLS tests
 * write their own settings before they connect. Two tests need no server, as they only check how
 * address and proxy texts become URLs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/inet/ftp.h"
#include "platform/inet/wininet_codes.h"
#include "platform/runtime/cp1252.h"
#include "tests/platform/inet/ftp_test_server.h"

namespace zorv {
namespace {

using test::FtpServerOptions;
using test::FtpTestServer;
using test::readFile;
using test::tempDir;
using test::writeFile;

// Gives a listing in a form that can be compared: directories end in a slash, and sorting removes
// the order in which the server sent the rows.
std::vector<std::string> names(const std::vector<FtpDirRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name + (r.attributes == "D" ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

// A client that records what reaches its callbacks.
class RecordingFtp : public CFtp {
public:
    std::vector<int> codes;
    std::vector<std::string> notes;

protected:
    // Codes are kept in the order of arrival, which the status test relies on.
    void InternetStatus(uint32_t, int code) override { codes.push_back(code); }
    void ListingNote(const std::string& text) override { notes.push_back(text); }
};

TEST(FtpServerAddress, FormsOfTheServerText) {
    const std::pair<const char*, const char*> cases[] = {
        {"ftp.example.org", "ftp://ftp.example.org/"},
        {"ftp.example.org:2121", "ftp://ftp.example.org:2121/"},
        {"ftp://ftp.example.org/", "ftp://ftp.example.org/"},
        {"FTPS://ftp.example.org:990", "ftps://ftp.example.org:990/"},
        {"[::1]:21", "ftp://[::1]:21/"},
        {"", ""},
        {"user@host", ""},
        {"host/path", ""},
        {"host:0", ""},
        {"host:70000", ""},
        {"host:21x", ""},
        {"http://host", ""},
        {"ho st", ""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        // An empty result means the text was refused. A given port is kept even when it is the
        // usual 21, and the scheme comes back in lower case. A user, a path, a foreign scheme, a
        // blank, or a port such as 0, 70000 or 21x is refused.
        EXPECT_EQ(inet::FtpConnection::baseUrl(in, 0), out);
    }
}

class FtpClient : public ::testing::Test {
protected:
    // The test server speaks plain FTP unless TLS is asked for, and the client refuses that
    // without this setting, as the TLS tests show.
    void SetUp() override { FtpTestServer::settings("AllowPlain=1\n"); }
};

TEST_F(FtpClient, ListsWalksAndDeletesWithMlsdAndList) {
    for (const bool mlst : {true, false}) {
        SCOPED_TRACE(mlst ? "MLSD" : "LIST");
        // Without MLST the client has to fall back on LIST, whose lines are meant for people. Both
        // rounds must give the same results.
        FtpTestServer server(FtpServerOptions().withoutMlst(!mlst));
        ZORV_REQUIRE_FTP_SERVER(server);
        writeFile(server.root() / "a.txt", "hello");
        writeFile(server.root() / "pub" / "data" / "b.bin", std::string(12500, 'x'));
        // The name is UTF-8 on disk, where é takes two bytes, while the client reports it in
        // Windows-1252 as the single byte E9.
        writeFile(server.root() / "caf\xC3\xA9.txt", "accent");

        RecordingFtp ftp;
        ASSERT_TRUE(ftp.ConnectRemote(server.host(), server.user(), server.password()))
            << ftp.errorDetail();
        EXPECT_TRUE(ftp.Connected());
        EXPECT_EQ(ftp.GetCurDir(), "/");
        EXPECT_EQ(names(ftp.Directory("*.*", FA_DIRECTORY)),
                  (std::vector<std::string>{"a.txt", "caf\xE9.txt", "pub/"}));
        // Directories are left out unless FA_DIRECTORY asks for them.
        EXPECT_EQ(names(ftp.Directory("*.*")), (std::vector<std::string>{"a.txt", "caf\xE9.txt"}));
        EXPECT_EQ(names(ftp.Directory("a.txt")), (std::vector<std::string>{"a.txt"}));

        ASSERT_TRUE(ftp.SetCurDir("/pub/data"));
        EXPECT_EQ(ftp.GetCurDir(), "/pub/data");
        const auto rows = ftp.Directory("*.*", FA_DIRECTORY);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].size, 12500);
        EXPECT_FALSE(rows[0].date.isNull());
        EXPECT_EQ(rows[0].time.size(), 8u);
        ASSERT_TRUE(ftp.SetCurDir(".."));
        EXPECT_EQ(ftp.GetCurDir(), "/pub");
        // A failed change must leave the current directory as it was, so that later relative names
        // still mean the same place.
        EXPECT_FALSE(ftp.SetCurDir("/bestaat-niet"));
        EXPECT_EQ(ftp.GetCurDir(), "/pub");
        EXPECT_EQ(ftp.Error(), inet::ERROR_INTERNET_EXTENDED_ERROR);

        ASSERT_TRUE(ftp.SetCurDir("/"));
        ftp.Directory();
        // The name goes back in Windows-1252 and has to reach the server as the UTF-8 name of the
        // file, which the check on disk proves.
        EXPECT_TRUE(ftp.DeleteFile("caf\xE9.txt"));
        EXPECT_FALSE(std::filesystem::exists(server.root() / "caf\xC3\xA9.txt"));
        EXPECT_FALSE(ftp.DeleteFile("bestaat-niet.txt"));
        EXPECT_TRUE(ftp.notes.empty());
        // The login stays on one control connection.
        const std::string commands = server.commands();
        size_t users = 0;
        for (size_t p = commands.find("USER "); p != std::string::npos;
             p = commands.find("USER ", p + 1))
            ++users;
        EXPECT_EQ(users, 1u) << commands;
        // Shows that the round really used the listing command it is named after; otherwise both
        // rounds could be testing the same one.
        EXPECT_NE(commands.find(mlst ? "MLSD" : "LIST"), std::string::npos);
    }
}

TEST_F(FtpClient, ANameThatIsNotWindows1252StillWorks) {
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    writeFile(server.root() / "\xD0\x9C\xD0\xB8\xD1\x80.txt", "mir");  // Cyrillic
    CFtp ftp;
    ASSERT_TRUE(ftp.ConnectRemote(server.host(), server.user(), server.password()));
    const auto rows = ftp.Directory();
    ASSERT_EQ(rows.size(), 1u);
    // Windows-1252 has no Cyrillic letters, so the name in the row needs pathToUtf8() to give the
    // original bytes. Callers hand the row's name back unchanged to OpenFile() and DeleteFile().
    EXPECT_EQ(pathToUtf8(rows[0].name).bytes(), "\xD0\x9C\xD0\xB8\xD1\x80.txt");
    auto f = ftp.OpenFile(rows[0].name, GENERIC_READ);
    ASSERT_TRUE(f);
    char buf[16];
    size_t got = 0;
    ASSERT_TRUE(f->read(buf, sizeof buf, got));
    EXPECT_EQ(std::string(buf, got), "mir");
    EXPECT_TRUE(f->close());
    f.reset();
    EXPECT_TRUE(ftp.DeleteFile(rows[0].name));
    // An empty folder proves that the delete hit the file with the Cyrillic name.
    EXPECT_TRUE(std::filesystem::is_empty(server.root()));
}

TEST_F(FtpClient, DosListingAndUnusableNamesGoToTheLog) {
    FtpTestServer server(FtpServerOptions().withoutMlst().withDosList());
    ZORV_REQUIRE_FTP_SERVER(server);
    writeFile(server.root() / "dos.txt", std::string(2500, 'd'));
    // The escape ends before the t, which is no hex digit, so the name holds the control character
    // 1. Such a name is left out of the rows and reported as a note.
    writeFile(server.root() / "stuur\x01teken.txt", "x");
    std::filesystem::create_directories(server.root() / "Map");
    RecordingFtp ftp;
    ASSERT_TRUE(ftp.ConnectRemote(server.host(), server.user(), server.password()));
    const auto rows = ftp.Directory("*.*", FA_DIRECTORY);
    // Map comes first because upper-case letters sort before lower-case ones.
    EXPECT_EQ(names(rows), (std::vector<std::string>{"Map/", "dos.txt"}));
    for (const auto& r : rows) {
        if (r.name == "dos.txt") {
            EXPECT_EQ(r.size, 2500);
        }
    }
    ASSERT_FALSE(ftp.notes.empty());
    EXPECT_NE(ftp.notes[0].find("FTP listing line left out"), std::string::npos);
}

TEST_F(FtpClient, StatusCodesComeInOrder) {
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    RecordingFtp ftp;
    ASSERT_TRUE(ftp.ConnectRemote(server.host(), server.user(), server.password()));
    const auto& c = ftp.codes;
    // Gives the place of the first occurrence. A code that never came gets c.size(), and that
    // fails wherever it stands on the left of a strict comparison below.
    const auto at = [&](int code) { return std::find(c.begin(), c.end(), code) - c.begin(); };
    ASSERT_LT(at(inet::INTERNET_STATUS_HANDLE_CREATED), static_cast<long>(c.size()));
    EXPECT_LT(at(inet::INTERNET_STATUS_HANDLE_CREATED), at(inet::INTERNET_STATUS_RESOLVING_NAME));
    EXPECT_LT(at(inet::INTERNET_STATUS_RESOLVING_NAME),
              at(inet::INTERNET_STATUS_CONNECTING_TO_SERVER));
    EXPECT_LT(at(inet::INTERNET_STATUS_CONNECTING_TO_SERVER),
              at(inet::INTERNET_STATUS_CONNECTED_TO_SERVER));
    EXPECT_LT(at(inet::INTERNET_STATUS_CONNECTED_TO_SERVER),
              at(inet::INTERNET_STATUS_SENDING_REQUEST));
    EXPECT_LT(at(inet::INTERNET_STATUS_SENDING_REQUEST), at(inet::INTERNET_STATUS_REQUEST_SENT));
    EXPECT_EQ(c.back(), inet::INTERNET_STATUS_REQUEST_COMPLETE);
}

TEST(FtpTls, TrustedCertificateWorksUntrustedAndPlainAreRefused) {
    FtpTestServer tls(FtpServerOptions().withTls());
    ZORV_REQUIRE_FTP_SERVER(tls);
    writeFile(tls.root() / "geheim.txt", "vertrouwelijk");
    {
        // Neither a CaFile nor AllowPlain is set, so the certificate of the test server has no
        // known issuer.
        FtpTestServer::settings("");
        CFtp ftp;
        EXPECT_FALSE(ftp.ConnectRemote(tls.host(), tls.user(), tls.password()));
        EXPECT_EQ(ftp.Error(), inet::ERROR_INTERNET_INVALID_CA) << ftp.errorDetail();
        // The certificate has to be judged before the login, as a user name sent first would
        // already have gone to an unknown server.
        EXPECT_EQ(tls.commands().find("USER"), std::string::npos) << "login sent before TLS";
    }
    {
        FtpTestServer::settings("CaFile=" + tls.caFile() + "\n");
        CFtp ftp;
        ASSERT_TRUE(ftp.ConnectRemote(tls.host(), tls.user(), tls.password())) << ftp.errorDetail();
        auto f = ftp.OpenFile("geheim.txt", GENERIC_READ);
        ASSERT_TRUE(f);
        char buf[64];
        size_t got = 0;
        ASSERT_TRUE(f->read(buf, sizeof buf, got));
        EXPECT_EQ(std::string(buf, got), "vertrouwelijk");
        EXPECT_TRUE(f->close());
        const std::string commands = tls.commands();
        // This also proves that AUTH was sent: without it find() gives npos, the largest value,
        // which is not less than anything.
        EXPECT_LT(commands.find("AUTH "), commands.find("USER"));
        // PROT P asks for encryption of the data connections. AUTH alone covers the control
        // connection, and the contents of files would travel in the clear.
        EXPECT_NE(commands.find("PROT P"), std::string::npos);
    }
    FtpTestServer plain;
    ZORV_REQUIRE_FTP_SERVER(plain);
    // AllowPlain is missing on purpose: a server that offers no TLS must be refused before the
    // password goes out.
    FtpTestServer::settings("");
    CFtp ftp;
    EXPECT_FALSE(ftp.ConnectRemote(plain.host(), plain.user(), plain.password()));
    EXPECT_EQ(ftp.Error(), inet::ERROR_INTERNET_TLS_NOT_OFFERED);
    EXPECT_EQ(plain.commands().find("PASS"), std::string::npos) << "password sent in the clear";
}

// The trusted certificates are found in a folder whose name is not UTF-8, and
// in a Cyrillic one while a Latin-1 comment stands elsewhere in the file.
TEST(FtpTls, CaFileInAFolderOfAnyName) {
    FtpTestServer tls(FtpServerOptions().withTls());
    ZORV_REQUIRE_FTP_SERVER(tls);
    writeFile(tls.root() / "geheim.txt", "vertrouwelijk");
    // Read once and copied into each folder, so that the name of the folder is the only thing that
    // differs from a working setup.
    const std::string ca = readFile(tls.caFile());
    ASSERT_FALSE(ca.empty());
    struct Case {
        const char* folder;
        const char* otherLines;
    };
    // In the first case the path itself is not valid UTF-8. In the second the path is UTF-8 but a
    // comment holds the lone byte E9, so choosing one encoding for the whole file from that byte
    // would spoil the path.
    const Case cases[] = {
        {"caf\xE9", ""},
        {"\xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0",
         "; caf\xE9 in Latin-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto caFile = writeFile(tempDir() / c.folder / "ca.pem", ca);
        FtpTestServer::settings(std::string(c.otherLines) + "CaFile=" + caFile.string() + "\n");
        CFtp ftp;
        EXPECT_TRUE(ftp.ConnectRemote(tls.host(), tls.user(), tls.password())) << ftp.errorDetail();
    }
}

TEST_F(FtpClient, WrongPasswordAndDeadServerFailWithTheirNumbers) {
    FtpTestServer server;
    ZORV_REQUIRE_FTP_SERVER(server);
    CFtp ftp;
    EXPECT_FALSE(ftp.ConnectRemote(server.host(), server.user(), "fout"));
    EXPECT_EQ(ftp.Error(), inet::ERROR_INTERNET_LOGIN_FAILURE);
    EXPECT_FALSE(ftp.Connected());
    // The detail text may end up in front of a user or in a log, so it must not repeat the
    // password.
    EXPECT_EQ(ftp.errorDetail().find("fout"), std::string::npos);
    const test::ClosedPort dead;
    EXPECT_FALSE(ftp.ConnectRemote("127.0.0.1:" + std::to_string(dead.port()), "u", "p"));
    EXPECT_EQ(ftp.Error(), inet::ERROR_INTERNET_CANNOT_CONNECT);
    // A path in the server text is an invalid address and gets another number than a server that
    // cannot be reached.
    EXPECT_FALSE(ftp.ConnectRemote("host/../x", "u", "p"));
    EXPECT_EQ(ftp.Error(), inet::ERROR_INTERNET_INVALID_URL);
}

TEST_F(FtpClient, ASilentServerTimesOut) {
    // A listening socket that never answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one; getsockname() then writes it into the same
    // structure.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The system completes connections to a listening socket even when accept() is never called.
    // The client therefore connects and then waits in vain for the greeting, which is another
    // failure than a closed port.
    ASSERT_EQ(::listen(fd, 1), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    // AllowPlain is needed here too, so that the short timeout is what ends the attempt.
    FtpTestServer::settings("AllowPlain=1\nTimeout=1\n");
    CFtp ftp;
    EXPECT_FALSE(ftp.ConnectRemote("127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "u", "p"));
    EXPECT_EQ(ftp.Error(), inet::ERROR_INTERNET_TIMEOUT);
    ::close(fd);
}

TEST(InternetSession, ProxyListTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"ftp=ftp://proxy.local:8080", "http://proxy.local:8080"},
        {"proxy.local:3128", "http://proxy.local:3128"},
        {"ftp=ftp://proxy.local", "http://proxy.local"},
        {"ftp=ftp://:8080", ""},
        {"ftp=ftp://proxy.local:99999", ""},
        {"ftp=ftp://user@proxy.local:8080", ""},
        {"ftp=ftp://proxy.local: 8080", ""},
    };
    for (const auto& [list, url] : cases) {
        SCOPED_TRACE(list);
        const auto s = inet::InternetOpenA("agent", inet::INTERNET_OPEN_TYPE_PROXY, list);
        // A refused list may give no session at all, which counts as an empty URL. In the accepted
        // forms the ftp= prefix goes and the scheme becomes http, while a port is kept only if one
        // was given.
        EXPECT_EQ(s ? s->proxyUrl() : std::string(), url);
    }
}

}  // namespace
}  // namespace zorv
