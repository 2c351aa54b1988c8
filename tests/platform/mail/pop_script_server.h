#pragma once
// A scripted POP3 server (plain) in a thread on 127.0.0.1, for answers that a
// real server does not give.  Every connection gets the greeting and then the
// steps in order: the command line a step expects, and the bytes it sends back.
// A command other than the one expected gets "-ERR" and is noted.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorv::test {

class PopScriptServer {
public:
    struct Step {
        std::string expect;  ///< the command line, without CR LF
        std::string reply;   ///< sent as it stands (CR LF included)
        enum Then {
            Go,
            Close,
            Silent
        } then = Go;  ///< after the reply: go on, hang up, or answer nothing more
    };

    /// The steps of a plain logon: CAPA without STLS, USER and PASS taken.
    static std::vector<Step> logon(const std::string& user = "u",
                                   const std::string& password = "p") {
        return {{"CAPA", "+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n"},
                {"USER " + user, "+OK\r\n"},
                {"PASS " + password, "+OK logged in\r\n"}};
    }

    /// `steps` after the steps of a plain logon.
    static std::vector<Step> afterLogon(const std::vector<Step>& steps) {
        std::vector<Step> all = logon();
        all.insert(all.end(), steps.begin(), steps.end());
        return all;
    }

    /// Whether every connection starts the script again or goes on where the last one stopped.
    enum class Sessions { Restart, Continue };

    PopScriptServer(std::string greeting, std::vector<Step> steps,
                    Sessions sessions = Sessions::Restart)
        : greeting_(std::move(greeting)), steps_(std::move(steps)), sessions_(sessions) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(listen_, 4) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~PopScriptServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    PopScriptServer(const PopScriptServer&) = delete;
    PopScriptServer& operator=(const PopScriptServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    /// Every command line received, in order, over all connections.
    std::vector<std::string> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    /// Commands that came where the script expected another ("got <- expected").
    std::vector<std::string> mismatches() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return mismatches_;
    }
    /// The number of connections taken so far.
    int connections() const { return connections_; }

private:
    bool waitReadable(int fd) {
        pollfd p{fd, POLLIN, 0};
        while (!stop_) {
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }

    bool sendAll(int fd, const std::string& data) {
        size_t done = 0;
        while (done < data.size() && !stop_) {
            const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return done == data.size();
    }

    // One command line; false when the peer left or the server stops.
    bool readCommand(int fd, std::string& pending, std::string& line) {
        for (;;) {
            const size_t nl = pending.find("\r\n");
            if (nl != std::string::npos) {
                line = pending.substr(0, nl);
                pending.erase(0, nl + 2);
                return true;
            }
            if (!waitReadable(fd)) return false;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            pending.append(buf, static_cast<size_t>(n));
        }
    }

    void session(int fd) {
        if (!sendAll(fd, greeting_)) return;
        std::string pending, line;
        size_t fromStart = 0;
        size_t& next = sessions_ == Sessions::Continue ? continued_ : fromStart;
        while (readCommand(fd, pending, line)) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(line);
            }
            if (next >= steps_.size() || steps_[next].expect != line) {
                std::lock_guard<std::mutex> lock(mutex_);
                mismatches_.push_back(line + " <- " +
                                      (next < steps_.size() ? steps_[next].expect : "(end)"));
                if (!sendAll(fd, "-ERR not in the script\r\n")) return;
                continue;
            }
            const Step& step = steps_[next++];
            if (!sendAll(fd, step.reply) || step.then == Step::Close) return;
            if (step.then == Step::Silent) {
                while (!stop_ && waitReadable(fd)) {
                    char buf[4096];
                    if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
                }
                return;
            }
        }
    }

    void serve() {
        while (!stop_) {
            if (!waitReadable(listen_)) return;
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            session(fd);
            ::close(fd);
        }
    }

    std::string greeting_;
    std::vector<Step> steps_;
    Sessions sessions_;
    size_t continued_ = 0;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::vector<std::string> mismatches_;
};

}  // namespace zorv::test
