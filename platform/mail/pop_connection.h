#pragma once
// One TCP connection to a mail server, plain or protected with TLS (OpenSSL),
// that reads and writes CR LF lines.  Every wait is bounded by a timeout of
// inactivity; window events keep running while it waits.  A failure closes
// the connection and leaves a reason in error().

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace zorv {
namespace net {
struct SslApi;
}

class PopConnection {
public:
    explicit PopConnection(std::chrono::milliseconds timeout);
    /// Closes the connection without a word to the server.
    ~PopConnection();
    PopConnection(const PopConnection&) = delete;
    PopConnection& operator=(const PopConnection&) = delete;

    /// Connects to `host` (a name or an IP address) on `port`.
    bool connect(const std::string& host, int port);
    /// Starts TLS on the open connection; the certificate must be trusted (system
    /// store, plus the certificates of `caFile` when not empty) and name `host`.
    bool startTls(const std::string& host, const std::string& caFile);
    /// Writes `line` and CR LF.
    bool writeLine(std::string_view line);
    /// Reads one line without its line end; longer than `limit` bytes fails.
    bool readLine(std::string& line, size_t limit);
    /// Reads lines up to the closing "." line: dot-unstuffed, each ending in
    /// CR LF, without the closing line.  More than `limit` bytes fails.
    bool readBlock(std::string& out, size_t limit);
    /// Closes the connection (no QUIT).
    void close();

    bool isOpen() const { return fd_ >= 0; }
    bool isTls() const { return ssl_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    enum class Wait { Read, Write };
    bool waitFor(Wait what);
    bool fill();
    bool fail(std::string why);
    /// What a TLS call that made no progress waits for; nothing for a real error.
    std::optional<Wait> sslNeeds(int ret) const;
    bool sslFail(const char* what, int ret);
    bool tooLong(size_t limit);

    std::chrono::milliseconds timeout_;
    int fd_ = -1;
    const net::SslApi* api_ = nullptr;  // OpenSSL, once TLS was asked for
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    std::string buffer_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace zorv
