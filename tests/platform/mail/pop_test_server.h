#pragma once
// A real POP3 server (Debian's dovecot) for one test, with a configuration of
// its own in a temporary folder: a port on 127.0.0.1 no other process holds, one user with a
// password, a maildir, and a test CA with a server certificate for 127.0.0.1.
// A test without a running server skips:
//     PopTestServer server;
//     ZORV_REQUIRE_POP_SERVER(server);

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/process.h"
#include "support/ready_server.h"
#include "support/zorv_test.h"

#define ZORV_REQUIRE_POP_SERVER(server) \
    if (!(server).running()) GTEST_SKIP() << "SKIPPED: no POP3 test server: " << (server).problem()

namespace zorv::test {

class PopTestServer {
public:
    enum class Tls {
        Stls,   ///< plain port, STLS offered; no login before TLS
        Pop3s,  ///< TLS from the start
        None,   ///< no TLS at all
    };

    explicit PopTestServer(Tls tls = Tls::Stls) : tls_(tls) { start(); }

    ~PopTestServer() {
        if (process_.pid() > 0) {
            // Stopped first so that it starts no more children; its own shutdown
            // would wait seconds for login processes.
            ::kill(process_.pid(), SIGSTOP);
            for (pid_t pid : children()) ::kill(pid, SIGKILL);
            ::kill(process_.pid(), SIGKILL);
            process_.waitFor(std::chrono::seconds(10));
        }
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PopTestServer(const PopTestServer&) = delete;
    PopTestServer& operator=(const PopTestServer&) = delete;

    bool running() const { return ready_; }
    /// Why the server is not running.
    const std::string& problem() const { return problem_; }
    /// The address a client uses: "127.0.0.1:port", with "pop3s://" before it for Tls::Pop3s.
    std::string host() const {
        return (tls_ == Tls::Pop3s ? "pop3s://" : "") + std::string("127.0.0.1:") +
               std::to_string(port_);
    }
    int port() const { return port_; }
    /// The test CA's certificate (trust it with [Mail] PopCaFile).
    std::string caFile() const { return (dir_ / "ca.pem").string(); }
    std::string user() const { return "tester"; }
    std::string password() const { return "Geheim-2008!"; }
    /// The server's log, for messages of failed tests.
    std::string log() const { return readFile(dir_ / "dovecot.log"); }

    /// Puts a mail (CR LF or LF line ends) into the mailbox; returns its name
    /// for holds().  Mails are numbered in the order they were delivered.
    std::string deliver(const std::string& raw) {
        ++delivered_;
        const std::string name = std::to_string(1600000000 + delivered_) + ".M" +
                                 std::to_string(delivered_) + "P1.zorvtest";
        const auto tmp = maildir() / "tmp" / name;
        writeFile(tmp, raw);
        if (::geteuid() == 0 && ::chown(tmp.c_str(), mailUid_, mailGid_) != 0)
            problem_ = "chown failed";
        std::filesystem::rename(tmp, maildir() / "new" / name);
        return name;
    }
    /// Whether the mail file of `name` is still in the mailbox.
    bool holds(const std::string& name) const {
        const auto left = mails();
        return std::find(left.begin(), left.end(), name) != left.end();
    }
    /// The names of the mail files still in the mailbox.
    std::vector<std::string> mails() const {
        std::vector<std::string> names;
        for (const char* sub : {"new", "cur"}) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(maildir() / sub, ec)) {
                const std::string file = e.path().filename().string();
                names.push_back(file.substr(0, file.find(':')));
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    /// Whether process `pid` exists and has not ended (an ended one may wait as a zombie).
    static bool runs(pid_t pid) {
        const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size()) return false;
        return stat[close + 2] != 'Z' && stat[close + 2] != 'X';
    }
    /// The processes the server started (its children), for leftover checks.
    std::vector<pid_t> children() const {
        std::vector<pid_t> pids;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(e.path() / "stat");
            std::string line;
            std::getline(stat, line);
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            std::string state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == process_.pid()) pids.push_back(static_cast<pid_t>(std::stoi(name)));
        }
        return pids;
    }

private:
    std::filesystem::path maildir() const { return dir_ / "mail" / "Maildir"; }

    static bool run(const std::vector<std::string>& argv, std::string& problem) {
        Process p;
        if (!p.start(argv)) {
            problem = argv[0] + " could not be started";
            return false;
        }
        if (p.waitFor(std::chrono::seconds(60)) != Process::WaitResult::Ended ||
            p.exitCode() != 0) {
            problem = argv[0] + " " + argv[1] + " failed";
            return false;
        }
        return true;
    }

    // Dovecot cannot bind a port the system chooses (0 turns a listener off)
    // nor tell it, so the port comes from below the range the system hands
    // out: no listener or connection of another process gets it unasked, and
    // two servers that drew the same number are told apart by the bind that
    // fails, after which start() draws again.
    static bool bindable(const char* address, int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, address, &a.sin_addr);
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    static int drawPort() {
        int low = 32768;
        std::istringstream(readFile("/proc/sys/net/ipv4/ip_local_port_range")) >> low;
        const int first = std::max(1024, low - 12000);
        const int last = std::max(first, low - 1);
        static std::mt19937 draw(std::random_device{}());
        for (;;) {
            const int port = std::uniform_int_distribution<int>(first, last)(draw);
            if (bindable("127.0.0.1", port) && bindable("127.0.0.2", port)) return port;
        }
    }

    bool makeCertificates() {
        const std::string d = dir_.string();
        const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt",
                                             "ec_paramgen_curve:prime256v1", "-nodes"};
        std::vector<std::string> ca = {"openssl", "req", "-x509"};
        ca.insert(ca.end(), ec.begin(), ec.end());
        ca.insert(ca.end(), {"-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj",
                             "/CN=Zorv POP3 test CA"});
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
        return run(ca, problem_) && run(req, problem_) && run(sign, problem_);
    }

    void start() {
        std::string dovecot = "/usr/sbin/dovecot";
        if (!std::filesystem::exists(dovecot)) {
            problem_ = "dovecot (package dovecot-pop3d) is not installed";
            return;
        }
        if (!std::filesystem::exists("/usr/lib/dovecot/pop3")) {
            problem_ = "the POP3 part of dovecot (package dovecot-pop3d) is not installed";
            return;
        }
        // A short path of its own: dovecot's sockets live under it.
        char tmpl[] = "/tmp/zorv-pop-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            problem_ = "no temporary folder";
            return;
        }
        dir_ = tmpl;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
        if (!makeCertificates()) return;

        mailUid_ = ::getuid();
        mailGid_ = ::getgid();
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!::getpwnam("dovecot") || !::getpwnam("dovenull") || !nobody) {
                problem_ = "the users dovecot, dovenull or nobody are missing";
                return;
            }
            internalUser_ = "dovecot";
            loginUser_ = "dovenull";
            mailUid_ = nobody->pw_uid;
            mailGid_ = nobody->pw_gid;
        } else {
            const passwd* me = ::getpwuid(::getuid());
            if (!me) {
                problem_ = "the current user has no name";
                return;
            }
            internalUser_ = loginUser_ = me->pw_name;
        }
        for (const char* sub : {"new", "cur", "tmp"})
            std::filesystem::create_directories(maildir() / sub);
        if (::geteuid() == 0) {
            for (const auto& p : {dir_ / "mail", maildir(), maildir() / "new", maildir() / "cur",
                                  maildir() / "tmp"})
                if (::chown(p.c_str(), mailUid_, mailGid_) != 0) {
                    problem_ = "cannot give the maildir to the mail user";
                    return;
                }
        }
        writeFile(dir_ / "passwd", user() + ":{PLAIN}" + password() + "::::::\n");

        for (int attempt = 1;; ++attempt) {
            port_ = drawPort();
            writeFile(dir_ / "dovecot.conf", config(port_));
            std::filesystem::remove(dir_ / "dovecot.log");
            if (!process_.start({dovecot, "-F", "-c", dir_.string() + "/dovecot.conf"})) {
                problem_ = "dovecot could not be started";
                return;
            }
            // Its start-up line comes once it listens and handles signals.
            const auto end = std::chrono::steady_clock::now() + kServerStartLimit;
            while (std::chrono::steady_clock::now() < end) {
                if (process_.waitFor(std::chrono::milliseconds(0)) == Process::WaitResult::Ended)
                    break;
                if (log().find("starting up") != std::string::npos) {
                    ready_ = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (process_.isRunning()) {
                ::kill(process_.pid(), SIGKILL);
                process_.waitFor(std::chrono::seconds(10));
                problem_ = "dovecot was not ready within " +
                           std::to_string(kServerStartLimit.count()) + " s: " + log();
                return;
            }
            if (log().find("Address already in use") == std::string::npos || attempt == 20) {
                problem_ = "dovecot stopped at once: " + log();
                return;
            }
        }
    }

    std::string config(int port) const {
        const std::string d = dir_.string();
        const bool tls = tls_ != Tls::None;
        const int plainPort = tls_ == Tls::Pop3s ? 0 : port;
        const int tlsPort = tls_ == Tls::Pop3s ? port : 0;
        std::string conf =
            "base_dir = " + d +
            "/run\n"
            "state_dir = " +
            d +
            "/state\n"
            "log_path = " +
            d +
            "/dovecot.log\n"
            "protocols = pop3\n"
            "listen = 127.0.0.1, 127.0.0.2\n"
            "ssl = " +
            std::string(tls ? "yes" : "no") + "\n" +
            (tls ? "ssl_cert = <" + d + "/server.pem\nssl_key = <" + d +
                       "/server.key\n"
                       "ssl_min_protocol = TLSv1.2\n"
                 : std::string()) +
            "disable_plaintext_auth = " + std::string(tls ? "yes" : "no") +
            "\n"
            "auth_mechanisms = plain\n"
            "auth_failure_delay = 0\n"
            "default_internal_user = " +
            internalUser_ +
            "\n"
            "default_login_user = " +
            loginUser_ +
            "\n"
            "first_valid_uid = 0\n"
            "mail_location = maildir:" +
            maildir().string() +
            "\n"
            "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " +
            d +
            "/passwd\n}\n"
            "userdb {\n  driver = static\n  args = uid=" +
            std::to_string(mailUid_) + " gid=" + std::to_string(mailGid_) + " home=" + d +
            "/mail\n}\n"
            // No growing delay after a wrong password (the tests try wrong ones).
            "service anvil {\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n"
            "service pop3-login {\n"
            "  inet_listener pop3 {\n    address = 127.0.0.1, 127.0.0.2\n    port = " +
            std::to_string(plainPort) +
            "\n  }\n"
            "  inet_listener pop3s {\n    address = 127.0.0.1, 127.0.0.2\n    port = " +
            std::to_string(tlsPort) +
            "\n    ssl = yes\n  }\n"
            "}\n";
        return conf;
    }

    Tls tls_;
    std::filesystem::path dir_;
    Process process_;
    bool ready_ = false;
    std::string problem_;
    int port_ = 0;
    int delivered_ = 0;
    uid_t mailUid_ = 0;
    gid_t mailGid_ = 0;
    std::string internalUser_, loginUser_;
};

}  // namespace zorv::test
