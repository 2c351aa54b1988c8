#pragma once
// A real FTP server (python3-pyftpdlib, ftp_server.py beside this file) for
// one test, on a port of 127.0.0.1 it binds itself, serving a folder of its own; with
// TLS it uses a test CA and a server certificate made by openssl.
//     FtpTestServer server(FtpServerOptions().withTls());
//     ZORV_REQUIRE_FTP_SERVER(server);

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/process.h"
#include "platform/settings/settings.h"
#include "support/ready_server.h"
#include "support/zorv_test.h"

#define ZORV_REQUIRE_FTP_SERVER(server) \
    if (!(server).running()) GTEST_SKIP() << "SKIPPED: no FTP test server: " << (server).problem()

namespace zorv::test {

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
    /// Without a Timeout line the time-out is 90 s: a TLS start of a client
    /// built with sanitizers among dozens of copies can take half a minute.
    static void settings(const std::string& lines) {
        const std::string timeout =
            lines.find("Timeout=") == std::string::npos ? "Timeout=90\n" : "";
        const auto ini = writeFile(tempDir() / "zorv.ini", "[Ftp]\n" + timeout + lines);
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
        std::vector<std::string> argv = {
            python,          std::string(ZORV_SOURCE_DIR) + "/tests/platform/inet/ftp_server.py",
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
        port_ = startWithReadyLine(process_, argv, "the FTP server script", problem_);
        ready_ = port_ != 0;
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

/// An HTTP CONNECT proxy (connect_proxy.py) on a port of 127.0.0.1 it binds itself.
class ConnectProxy {
public:
    ConnectProxy() {
        static int serial = 0;
        log_ = tempDir() / ("proxy" + std::to_string(++serial) + ".log");
        port_ = startWithReadyLine(
            process_,
            {"/usr/bin/python3",
             std::string(ZORV_SOURCE_DIR) + "/tests/platform/inet/connect_proxy.py", "--log",
             log_.string()},
            "the CONNECT proxy script", problem_);
        ready_ = port_ != 0;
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
    const std::string& problem() const { return problem_; }
    int port() const { return port_; }
    /// The CONNECT targets, one a line.
    std::string targets() const { return readFile(log_); }

private:
    Process process_;
    std::filesystem::path log_;
    std::string problem_;
    int port_ = 0;
    bool ready_ = false;
};

}  // namespace zorv::test
