#pragma once
// A real FTP server (python3-pyftpdlib, ftp_server.py beside this file) for
// one test, on a free port of 127.0.0.1, serving a folder of its own; with
// TLS it uses a test CA and a server certificate made by openssl.
//     FtpTestServer server(FtpServerOptions().withTls());
//     ZORV_REQUIRE_FTP_SERVER(server);

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/process.h"
#include "platform/settings/settings.h"
#include "support/zorv_test.h"

#define ZORV_REQUIRE_FTP_SERVER(server) \
    if (!(server).running()) GTEST_SKIP() << "SKIPPED: no FTP test server: " << (server).problem()

namespace zorv::test {

inline int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

inline bool acceptsOnLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

/// Runs a program to its end; false (and the reason) when it fails.
inline bool runToEnd(const std::vector<std::string>& argv, std::string& problem) {
    Process p;
    if (!p.start(argv)) {
        problem = argv[0] + " could not be started";
        return false;
    }
    if (p.waitFor(std::chrono::seconds(60)) != Process::WaitResult::Ended || p.exitCode() != 0) {
        problem = argv[0] + " " + argv[1] + " failed";
        return false;
    }
    return true;
}

struct FtpServerOptions {
    bool tls = false;      ///< explicit TLS required on control and data connections
    bool noMlst = false;   ///< no MLST/MLSD: listings through LIST
    bool dosList = false;  ///< LIST in the DOS form
    long cutRetr = -1;     ///< drop the download's data connection after this many bytes
    bool stor552 = false;  ///< refuse every upload at its end with 552
    std::string root;      ///< the folder served ("" = a new one)

    FtpServerOptions& withTls() {
        tls = true;
        return *this;
    }
    FtpServerOptions& withoutMlst(bool on = true) {
        noMlst = on;
        return *this;
    }
    FtpServerOptions& withDosList() {
        dosList = true;
        return *this;
    }
    FtpServerOptions& cuttingDownloadsAfter(long bytes) {
        cutRetr = bytes;
        return *this;
    }
    FtpServerOptions& refusingUploads() {
        stor552 = true;
        return *this;
    }
    FtpServerOptions& serving(std::string folder) {
        root = std::move(folder);
        return *this;
    }
};

class FtpTestServer {
public:
    explicit FtpTestServer(FtpServerOptions options = {}) : options_(std::move(options)) {
        start();
    }
    ~FtpTestServer() {
        if (process_.pid() > 0) {
            ::kill(process_.pid(), SIGKILL);
            process_.waitFor(std::chrono::seconds(10));
        }
    }
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool running() const { return ready_; }
    const std::string& problem() const { return problem_; }
    /// "127.0.0.1:port".
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    std::string user() const { return "tester"; }
    std::string password() const { return "Ftp-Geheim-77"; }
    /// The folder the server serves.
    const std::filesystem::path& root() const { return root_; }
    /// The test CA's certificate.
    std::string caFile() const { return (dir_ / "ca.pem").string(); }
    /// The commands the server received, one a line.
    std::string commands() const { return readFile(dir_ / "commands.log"); }

    /// Writes the settings of section [Ftp] (and nothing else) and loads them.
    static void settings(const std::string& lines) {
        const auto ini = writeFile(tempDir() / "zorv.ini", "[Ftp]\n" + lines);
        Settings::instance().load(ini.string());
    }

private:
    bool makeCertificates() {
        const std::string d = dir_.string();
        const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt",
                                             "ec_paramgen_curve:prime256v1", "-nodes"};
        std::vector<std::string> ca = {"openssl", "req", "-x509"};
        ca.insert(ca.end(), ec.begin(), ec.end());
        ca.insert(ca.end(), {"-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj",
                             "/CN=Zorv FTP test CA"});
        std::vector<std::string> req = {"openssl", "req"};
        req.insert(req.end(), ec.begin(), ec.end());
        req.insert(req.end(), {"-keyout", d + "/server.key", "-out", d + "/server.csr", "-subj",
                               "/CN=127.0.0.1"});
        writeFile(dir_ / "server.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        const std::vector<std::string> sign = {"openssl",
                                               "x509",
                                               "-req",
                                               "-in",
                                               d + "/server.csr",
                                               "-CA",
                                               d + "/ca.pem",
                                               "-CAkey",
                                               d + "/ca.key",
                                               "-CAcreateserial",
                                               "-out",
                                               d + "/server.pem",
                                               "-days",
                                               "2",
                                               "-extfile",
                                               d + "/server.ext"};
        return runToEnd(ca, problem_) && runToEnd(req, problem_) && runToEnd(sign, problem_);
    }

    void start() {
        const std::string python = "/usr/bin/python3";
        if (!runToEnd({python, "-c", "import pyftpdlib, OpenSSL"}, problem_)) {
            problem_ = "python3-pyftpdlib and python3-openssl are needed (" + problem_ + ")";
            return;
        }
        static int serial = 0;
        dir_ = tempDir() / ("ftpserver" + std::to_string(++serial));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        root_ = options_.root.empty() ? dir_ / "root" : std::filesystem::path(options_.root);
        std::filesystem::create_directories(root_);
        if (options_.tls && !makeCertificates()) return;
        port_ = freeLoopbackPort();
        std::vector<std::string> argv = {
            python,          std::string(ZORV_SOURCE_DIR) + "/tests/platform/inet/ftp_server.py",
            "--port",        std::to_string(port_),
            "--root",        root_.string(),
            "--user",        user(),
            "--password",    password(),
            "--control-log", (dir_ / "commands.log").string()};
        if (options_.tls) {
            argv.insert(argv.end(), {"--tls", "explicit", "--cert", (dir_ / "server.pem").string(),
                                     "--key", (dir_ / "server.key").string()});
        }
        if (options_.noMlst) argv.push_back("--no-mlst");
        if (options_.dosList) argv.push_back("--dos-list");
        if (options_.cutRetr >= 0)
            argv.insert(argv.end(), {"--cut-retr", std::to_string(options_.cutRetr)});
        if (options_.stor552) argv.push_back("--stor-552");
        if (!process_.start(argv)) {
            problem_ = "the FTP server script could not be started";
            return;
        }
        for (int i = 0; i < 200; ++i) {
            if (process_.waitFor(std::chrono::milliseconds(0)) == Process::WaitResult::Ended) {
                problem_ = "the FTP server script stopped at once";
                return;
            }
            if (acceptsOnLoopback(port_)) {
                ready_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        problem_ = "the FTP server does not listen on port " + std::to_string(port_);
    }

    FtpServerOptions options_;
    std::filesystem::path dir_;
    std::filesystem::path root_;
    Process process_;
    bool ready_ = false;
    std::string problem_;
    int port_ = 0;
};

}  // namespace zorv::test

namespace zorv::test {

/// An HTTP CONNECT proxy (connect_proxy.py) on a free port of 127.0.0.1.
class ConnectProxy {
public:
    ConnectProxy() {
        port_ = freeLoopbackPort();
        static int serial = 0;
        log_ = tempDir() / ("proxy" + std::to_string(++serial) + ".log");
        if (!process_.start({"/usr/bin/python3",
                             std::string(ZORV_SOURCE_DIR) + "/tests/platform/inet/connect_proxy.py",
                             "--port", std::to_string(port_), "--log", log_.string()}))
            return;
        for (int i = 0; i < 200 && !ready_; ++i) {
            if (acceptsOnLoopback(port_))
                ready_ = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~ConnectProxy() {
        if (process_.pid() > 0) {
            ::kill(process_.pid(), SIGKILL);
            process_.waitFor(std::chrono::seconds(10));
        }
    }
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;
    bool running() const { return ready_; }
    int port() const { return port_; }
    /// The CONNECT targets, one a line.
    std::string targets() const { return readFile(log_); }

private:
    Process process_;
    std::filesystem::path log_;
    int port_ = 0;
    bool ready_ = false;
};

}  // namespace zorv::test
