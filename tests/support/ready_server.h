#pragma once
// Test servers started as processes bind their own port (port 0) and, once
// they listen, write one ready line "READY <port>" to the pipe they are given
// with --ready-fd N.  No other process can take the port between a pick and a
// bind, and the test waits for its own server's line, not for whatever
// accepts on some port.  ClosedPort holds a port on which nothing listens.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/os/process.h"

namespace zorv::test {

/// How long a server may take to get ready: a ceiling for a broken server,
/// far above any start on a loaded machine.
inline constexpr std::chrono::seconds kServerStartLimit{120};

/// Starts `argv` with "--ready-fd N" added and waits for its ready line.
/// Returns the port it reported, or 0 with the reason in `problem` (the
/// server named by `what`); a server that is not ready is stopped.
inline int startWithReadyLine(Process& process, std::vector<std::string> argv,
                              const std::string& what, std::string& problem) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        problem = "no pipe for the ready line of " + what;
        return 0;
    }
    ::fcntl(fds[1], F_SETFD, 0);  // only the write end goes to the server
    argv.insert(argv.end(), {"--ready-fd", std::to_string(fds[1])});
    const bool started = process.start(argv);
    ::close(fds[1]);
    if (!started) {
        ::close(fds[0]);
        problem = what + " could not be started";
        return 0;
    }
    const auto end = std::chrono::steady_clock::now() + kServerStartLimit;
    std::string text;
    bool closed = false;
    while (text.find('\n') == std::string::npos && !closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 200)));
        if (r > 0) {
            char buf[256];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0)
                text.append(buf, static_cast<size_t>(n));
            else if (n == 0)
                closed = true;
        }
        // The pipe may also have reached another child; the server's end says enough.
        if (process.waitFor(std::chrono::milliseconds(0)) == Process::WaitResult::Ended) break;
    }
    ::close(fds[0]);
    const std::string line = text.substr(0, text.find('\n'));
    int port = 0;
    if (line.rfind("READY ", 0) == 0) {
        try {
            port = std::stoi(line.substr(6));
        } catch (...) {
            port = 0;
        }
        if (port <= 0 || port > 65535) port = 0;
    }
    if (port != 0 && process.isRunning()) return port;
    if (!process.isRunning()) {
        problem = what + " ended before it was ready (exit code " +
                  std::to_string(process.exitCode()) + ")";
    } else if (!line.empty() || closed) {
        problem = what + " wrote no ready line but \"" + line + "\"";
    } else {
        problem = what + " wrote no ready line within " +
                  std::to_string(kServerStartLimit.count()) + " s";
    }
    if (process.isRunning()) {
        ::kill(process.pid(), SIGKILL);
        process.waitFor(std::chrono::seconds(10));
    }
    return 0;
}

/// A port of 127.0.0.1 on which nothing listens for as long as the object
/// lives: bound, never listening, so a connection is refused and no other
/// process can take the port meanwhile.
class ClosedPort {
public:
    ClosedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~ClosedPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace zorv::test
