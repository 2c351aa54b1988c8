#pragma once
// One FTP login over libcurl: the control connection stays open between
// calls; the remote folder is kept as an absolute path and checked by CWD.
// Names are UTF-8 here.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/inet/curl_session.h"
#include "platform/inet/ftp_listing.h"
#include "platform/inet/internet_session.h"

namespace zorv::inet {

class FtpRemoteFile;

class FtpConnection {
public:
    /// A connection to `server` ("host", "host:port", "ftp://..." or "ftps://...";
    /// `port` other than 0 replaces the server's) through `session`.
    FtpConnection(std::shared_ptr<InternetSession> session, std::string server, int port,
                  std::string user, std::string password);
    ~FtpConnection();
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    /// Logs in and learns the start folder and whether the server lists with MLSD.
    bool open();
    /// Whether the last login succeeded.
    bool isOpen() const { return open_; }
    /// Error number of the last failed call (0 after a success).
    int error() const { return error_; }
    /// The reason of the last failure, for logs (never the password).
    const std::string& detail() const { return detail_; }
    /// Receives the status codes of running calls.
    void setStatusSink(std::function<void(int)> sink);

    /// The current remote folder: absolute, no trailing "/" ("/" at the root).
    const std::string& curDir() const { return curDir_; }
    /// Changes the remote folder (absolute, or relative to the current one).
    bool setCurDir(const std::string& dir);
    /// The current folder's entries; lines that cannot be used go to `skipped`.
    std::optional<std::vector<FtpListEntry>> list(
        const std::function<void(const std::string&)>& skipped);
    /// Deletes a file of the current folder.
    bool remove(const std::string& name);
    /// Opens a file of the current folder for reading or writing; null on failure.
    std::unique_ptr<FtpRemoteFile> openRead(const std::string& name);
    std::unique_ptr<FtpRemoteFile> openWrite(const std::string& name);
    /// Whether a remote file is open (other calls are refused meanwhile).
    bool busy() const { return busy_; }

    /// The server part of `server` as libcurl's address ("ftp://host:port/");
    /// "" when it is not usable.
    static std::string baseUrl(const std::string& server, int port);

private:
    friend class FtpRemoteFile;
    void prepare(const std::string& url);
    std::string dirUrl(const std::string& dir) const;
    std::string fileUrl(const std::string& name) const;
    bool refuseWhenBusy();
    bool finish(CURLcode rc);
    static std::string normalise(const std::string& path);
    static size_t collectHeader(char* data, size_t size, size_t count, void* self);
    static size_t collectBody(char* data, size_t size, size_t count, void* self);
    static size_t discard(char*, size_t size, size_t count, void*);

    std::shared_ptr<InternetSession> session_;
    std::string base_;
    bool implicitTls_ = false;
    std::string user_;
    std::string password_;
    CurlSession curl_;
    TlsPolicy tls_;
    bool open_ = false;
    bool mlsd_ = false;
    bool busy_ = false;
    int error_ = 0;
    std::string detail_;
    std::string curDir_ = "/";
    std::string headers_;
    std::string body_;
    curl_slist* quote_ = nullptr;
};

/// A remote file open for block reads or writes.
class FtpRemoteFile {
public:
    ~FtpRemoteFile();
    FtpRemoteFile(const FtpRemoteFile&) = delete;
    FtpRemoteFile& operator=(const FtpRemoteFile&) = delete;

    /// Reads up to `max` bytes into `buffer`; fewer only at the end of the file.
    /// False when the transfer failed.
    bool read(char* buffer, size_t max, size_t& got);
    /// Writes the bytes (after any held back); false when the transfer failed.
    bool write(const char* data, size_t size);
    /// Room in the transfer's buffer for the next bytes of a write: `room`
    /// contiguous bytes (at least 1) after those already held back.  Null when
    /// the transfer failed.
    char* reserve(size_t& room);
    /// `n` bytes were placed at `reserve()`; they are held back until released.
    void hold(size_t n) { held_ += n; }
    /// Bytes held back and not yet released.
    size_t held() const { return held_; }
    /// The first `n` held-back bytes go to the server; false when the
    /// transfer failed.
    bool release(size_t n);
    /// Ends the transfer and takes the server's final answer; false when the
    /// transfer failed (a read close before the end stops the transfer).
    bool close();
    /// Stops the transfer at once.
    void abort();

private:
    friend class FtpConnection;
    FtpRemoteFile(FtpConnection& c, bool writing);
    bool begin(const std::string& url);
    /// Lets libcurl take or give what the socket allows without waiting.
    void exchange();
    /// Lets libcurl work, waiting at most 10 ms for the socket.
    void exchangeOrWait();
    size_t space() const { return ring_.size() - size_ - held_; }
    /// Whether the transfer still runs; sets the error when it ended.
    bool sending();
    /// Copies into and out of the ring.
    void put(const char* data, size_t n);
    void take(char* out, size_t n);
    static size_t onData(char* data, size_t size, size_t count, void* self);
    static size_t onRead(char* data, size_t size, size_t count, void* self);

    /// The bounded buffer between the blocks of the caller and libcurl's pieces.
    static constexpr size_t kCapacity = 1 << 20;
    /// Bytes of blocks after which libcurl gets a turn, so the socket never
    /// waits for a whole buffer to be used.
    static constexpr size_t kTurn = 64 * 1024;

    FtpConnection& c_;
    bool writing_;
    bool closed_ = false;
    bool started_ = false;
    bool paused_ = false;
    bool inputEnd_ = false;
    std::vector<char> ring_;
    size_t head_ = 0;  ///< first byte of the ring's content
    size_t size_ = 0;  ///< bytes in the ring for libcurl
    size_t held_ = 0;  ///< bytes after those, written but not yet released
    size_t sinceTurn_ = 0;
};

}  // namespace zorv::inet
