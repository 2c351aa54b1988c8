/*
 * Carries CR LF lines over one non-blocking socket, in plain text or through OpenSSL. connect()
 * comes first and startTls() may follow on the same socket; once ssl_ is set, writeLine() and
 * fill() take the TLS path. Received bytes collect in buffer_, where pos_ marks what readLine()
 * has handed out, and readBlock() is built on readLine(). Calls that make no progress go to
 * waitFor(). An operation that fails ends in fail(), which keeps the reason and closes the
 * connection.
 */
#include "platform/mail/pop_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/net/extra_ca.h"
#include "platform/net/ssl_api.h"
#include "platform/runtime/clock.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Blocks SIGPIPE in this thread while a write runs, so that a peer that went
// away gives EPIPE instead of ending the process; a signal raised by the
// write is taken off again.
class SigpipeGuard {
public:
    // Notes whether SIGPIPE was pending before blocking it, so that the destructor leaves a signal
    // alone that was there before the write.
    SigpipeGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    // The signal is taken off before the old mask comes back, since unblocking SIGPIPE while it is
    // pending would deliver it. The zero timeout keeps sigtimedwait from waiting.
    ~SigpipeGuard() {
        if (!wasPending_) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec zero{0, 0};
                sigtimedwait(&pipe_, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipe_{}, old_{};
    bool wasPending_ = false;
};

bool isIpAddress(const std::string& host) {
    unsigned char buf[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

}  // namespace

PopConnection::PopConnection(std::chrono::milliseconds timeout) : timeout_(timeout) {}

PopConnection::~PopConnection() {
    close();
}

// Can be called repeatedly, as each handle is reset once freed. SSL_free leaves the descriptor
// open, so the socket is closed separately. Unread bytes are dropped so that they cannot turn up
// in a later session; error_ is kept.
void PopConnection::close() {
    if (ssl_) {
        api_->SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (ctx_) {
        api_->SSL_CTX_free(ctx_);
        ctx_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
    pos_ = 0;
}

bool PopConnection::fail(std::string why) {
    error_ = std::move(why);
    close();
    return false;
}

bool PopConnection::tooLong(size_t limit) {
    return fail("the answer of the server is longer than " + std::to_string(limit) + " bytes");
}

// Must follow the failed call directly, since SSL_get_error also looks at the thread's error
// queue. A TLS read may need a writable socket and a write a readable one, so callers wait for
// what this returns, not for their own direction.
std::optional<PopConnection::Wait> PopConnection::sslNeeds(int ret) const {
    switch (api_->SSL_get_error(ssl_, ret)) {
        case SSL_ERROR_WANT_READ:
            return Wait::Read;
        case SSL_ERROR_WANT_WRITE:
            return Wait::Write;
        default:
            return std::nullopt;
    }
}

bool PopConnection::sslFail(const char* what, int ret) {
    const int code = api_->SSL_get_error(ssl_, ret);
    std::string why = std::string(what) + " failed";
    if (code == SSL_ERROR_ZERO_RETURN) return fail("the server closed the connection");
    if (code == SSL_ERROR_SYSCALL && errno != 0) why += std::string(": ") + std::strerror(errno);
    const std::string details = api_->errors();
    if (!details.empty()) why += ": " + details;
    if (code == SSL_ERROR_SYSCALL && details.empty()) why = "the server closed the connection";
    return fail(why);
}

// The deadline starts anew on each call, so the timeout limits one silence, not a whole transfer.
// With 250 ms left, poll waits 100, 100 and then about 50 ms, with window events run in between. A
// socket error or hang-up also gives true; the caller's next read or write then meets it. On false
// the connection is already closed.
bool PopConnection::waitFor(Wait what) {
    const auto deadline = steadyNow() + timeout_;
    pollfd p{fd_, static_cast<short>(what == Wait::Read ? POLLIN : POLLOUT), 0};
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steadyNow());
        if (left.count() <= 0) {
            const double seconds = static_cast<double>(timeout_.count()) / 1000.0;
            char text[96];
            std::snprintf(text, sizeof text, "the server did not answer within %g seconds",
                          seconds);
            return fail(text);
        }
        const int slice = static_cast<int>(std::min<long long>(left.count(), 100));
        const int r = ::poll(&p, 1, slice);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return fail(std::string("poll: ") + std::strerror(errno));
        ui().pumpEvents();
    }
}

// Tries the addresses found in turn and keeps the first that accepts. Each gets its own timeout,
// so two silent addresses at 30 seconds can take a minute.
bool PopConnection::connect(const std::string& host, int port) {
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list); rc != 0)
        return fail("cannot find the server " + host + ": " + gai_strerror(rc));
    std::string why = "cannot connect to " + host;
    for (addrinfo* a = list; a; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd_ < 0) continue;
        if (::connect(fd_, a->ai_addr, a->ai_addrlen) == 0) break;
        // Saved at once, because building the message could change errno.
        const int err = errno;
        if (err != EINPROGRESS) {
            why = "cannot connect to " + host + ":" + service + ": " + std::strerror(err);
        } else if (!waitFor(Wait::Write)) {
            why = "cannot connect to " + host + ":" + service + ": " + error_;
        } else {
            // Writable only means that the attempt is over; SO_ERROR tells whether it succeeded.
            int soError = 0;
            socklen_t len = sizeof soError;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len);
            if (soError == 0) break;
            why = "cannot connect to " + host + ":" + service + ": " + std::strerror(soError);
        }
        close();
    }
    ::freeaddrinfo(list);
    if (fd_ < 0) return fail(why);
    error_.clear();
    return true;
}

// The context is set up before SSL_new, which takes over its settings. A failure closes the
// socket, so the session cannot go on in plain text after it.
bool PopConnection::startTls(const std::string& host, const std::string& caFile) {
    if (fd_ < 0) return fail("not connected");
    std::string missing;
    api_ = net::sslApi(missing);
    if (!api_) return fail("TLS could not start: " + missing);
    // Old entries in the thread's error queue would make SSL_get_error misjudge later calls.
    api_->ERR_clear_error();
    ctx_ = api_->SSL_CTX_new(api_->TLS_client_method());
    if (!ctx_) return fail("TLS could not start: " + api_->errors());
    api_->setMinProtoVersion(ctx_, TLS1_2_VERSION);
    api_->SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    // Not fatal: without the system's certificates, those of caFile can still vouch for the
    // server.
    if (api_->SSL_CTX_set_default_verify_paths(ctx_) != 1) api_->ERR_clear_error();
    std::string why;
    if (!caFile.empty() && !net::addTrustedCertificates(ctx_, caFile, why)) return fail(why);
    ssl_ = api_->SSL_new(ctx_);
    if (!ssl_) return fail("TLS could not start: " + api_->errors());
    api_->setMode(ssl_, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Certificates list IP addresses and host names separately, so each needs its own check. Only
    // a name is also sent in the handshake (SNI), which does not allow IP addresses.
    if (isIpAddress(host)) {
        if (api_->X509_VERIFY_PARAM_set1_ip_asc(api_->SSL_get0_param(ssl_), host.c_str()) != 1)
            return fail("TLS could not start: bad address " + host);
    } else {
        if (api_->SSL_set1_host(ssl_, host.c_str()) != 1)
            return fail("TLS could not start: bad host name " + host);
        api_->setTlsextHostName(ssl_, host.c_str());
    }
    if (api_->SSL_set_fd(ssl_, fd_) != 1) return fail("TLS could not start: " + api_->errors());
    // Bytes read ahead in plain text would belong to nobody: the server may not send any.
    if (pos_ < buffer_.size()) return fail("the server sent data before TLS started");
    SigpipeGuard guard;
    for (;;) {
        errno = 0;
        const int r = api_->SSL_connect(ssl_);
        if (r == 1) break;
        if (const auto need = sslNeeds(r)) {
            if (!waitFor(*need)) return false;
        } else {
            const long verify = api_->SSL_get_verify_result(ssl_);
            if (verify != X509_V_OK)
                return fail(std::string("the certificate of ") + host +
                            " is not accepted: " + api_->X509_verify_cert_error_string(verify));
            return sslFail("the TLS handshake", r);
        }
    }
    X509* peer = api_->SSL_get1_peer_certificate(ssl_);
    // SSL_get_verify_result also gives X509_V_OK when no certificate came, hence the separate test
    // of peer. After X509_free the pointer is only compared with null, not followed.
    const long verify = api_->SSL_get_verify_result(ssl_);
    if (peer) api_->X509_free(peer);
    if (!peer || verify != X509_V_OK)
        return fail(std::string("the certificate of ") + host + " is not accepted");
    return true;
}

bool PopConnection::writeLine(std::string_view line) {
    if (fd_ < 0) return fail("not connected");
    std::string data(line);
    data += "\r\n";
    // Counts the bytes accepted so far: "QUIT" makes 6 bytes, and if send takes 4, the next round
    // sends the last 2. A wait leaves it unchanged, so SSL_write is repeated with the same bytes,
    // as OpenSSL requires.
    size_t done = 0;
    SigpipeGuard guard;
    while (done < data.size()) {
        if (ssl_) {
            errno = 0;
            const int r =
                api_->SSL_write(ssl_, data.data() + done, static_cast<int>(data.size() - done));
            if (r > 0) {
                done += static_cast<size_t>(r);
                continue;
            }
            if (const auto need = sslNeeds(r)) {
                if (!waitFor(*need)) return false;
            } else {
                return sslFail("sending", r);
            }
        } else {
            const ssize_t r = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (r > 0) {
                done += static_cast<size_t>(r);
            } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!waitFor(Wait::Write)) return false;
            } else if (r < 0 && errno == EINTR) {
                continue;
            } else {
                return fail(std::string("sending failed: ") + std::strerror(errno));
            }
        }
    }
    return true;
}

// Appends at least one byte to buffer_ or fails. It reads before it waits, because bytes that
// OpenSSL has already decrypted would not show up in poll.
bool PopConnection::fill() {
    // A fully used buffer is simply emptied. Otherwise used bytes are cut off only beyond 1 MiB
    // (1048576), so that the rest is not shifted on each call.
    if (pos_ > 0 && pos_ == buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
    } else if (pos_ > (1u << 20)) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
    char chunk[65536];
    for (;;) {
        if (fd_ < 0) return fail("not connected");
        if (ssl_) {
            SigpipeGuard guard;  // reading may write (TLS key updates)
            errno = 0;
            const int r = api_->SSL_read(ssl_, chunk, sizeof chunk);
            if (r > 0) {
                buffer_.append(chunk, static_cast<size_t>(r));
                return true;
            }
            if (const auto need = sslNeeds(r)) {
                if (!waitFor(*need)) return false;
            } else {
                return sslFail("receiving", r);
            }
        } else {
            const ssize_t r = ::recv(fd_, chunk, sizeof chunk, 0);
            if (r > 0) {
                buffer_.append(chunk, static_cast<size_t>(r));
                return true;
            }
            if (r == 0) return fail("the server closed the connection");
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!waitFor(Wait::Read)) return false;
            } else if (errno != EINTR) {
                return fail(std::string("receiving failed: ") + std::strerror(errno));
            }
        }
    }
}

bool PopConnection::readLine(std::string& line, size_t limit) {
    size_t scanned = 0;  // bytes after pos_ known to hold no line end (fill() may move pos_)
    for (;;) {
        const size_t nl = buffer_.find('\n', pos_ + scanned);
        if (nl != std::string::npos) {
            size_t end = nl;
            // For "+OK" CR LF at pos_ 0, nl is 4, end drops to 3, the line is "+OK" and pos_
            // becomes 5. A line ending in LF alone is accepted too.
            if (end > pos_ && buffer_[end - 1] == '\r') --end;
            if (end - pos_ > limit) break;
            line.assign(buffer_, pos_, end - pos_);
            pos_ = nl + 1;
            return true;
        }
        scanned = buffer_.size() - pos_;
        // The one extra byte may be the CR of a line end. With limit 10, 11 bytes without LF can
        // still become a valid line; 12 cannot, so reading stops.
        if (scanned > limit + 1) break;
        if (!fill()) return false;
    }
    return tooLong(limit);
}

bool PopConnection::readBlock(std::string& out, size_t limit) {
    out.clear();
    std::string line;
    for (;;) {
        const size_t room = limit - std::min(limit, out.size());
        if (!readLine(line, room)) return false;
        // Tested before the dot is removed: a text line "." arrives as ".." and must not end the
        // block.
        if (line == ".") return true;
        const size_t skip = (!line.empty() && line[0] == '.') ? 1 : 0;
        // Counts the line as it will be stored: "..end" has 5 characters, loses one dot and gains
        // CR LF, which makes 6.
        if (out.size() + line.size() - skip + 2 > limit) return tooLong(limit);
        out.append(line, skip, std::string::npos);
        out += "\r\n";
    }
}

}  // namespace zorv
