#pragma once
// The platform's FTP class: a login on an FTP server, its directory
// listing, the current remote folder, deleting files and remote files opened
// for block reads and writes.  Texts are Windows-1252; a remote name keeps
// every byte (pathFromUtf8) and goes back to the server as it came.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet/ftp_connection.h"
#include "platform/inet/internet_session.h"
#include "platform/runtime/date.h"
#include "zorv_alg_export.h"

namespace zorv {

/// Access rights of `CFtp::OpenFile`.
constexpr uint32_t GENERIC_READ = 0x80000000u;
constexpr uint32_t GENERIC_WRITE = 0x40000000u;
/// The directory attribute of a listing request.
constexpr uint32_t FA_DIRECTORY = 16;

/// One row of a remote listing.
struct FtpDirRow {
    std::string name;  ///< as pathFromUtf8 keeps it
    int64_t size = 0;
    Date date;
    std::string time;        ///< "hh:mm:ss"
    std::string attributes;  ///< "D" for a folder
};

class ZORV_ALG_EXPORT CFtp {
public:
    /// An FTP object; `agent` names the program to a proxy.
    explicit CFtp(std::string agent = {});
    virtual ~CFtp();
    CFtp(const CFtp&) = delete;
    CFtp& operator=(const CFtp&) = delete;

    /// Logs in on `host` ("host", "host:port", "ftp://..." or "ftps://...").
    bool ConnectRemote(std::string_view host, std::string_view user, std::string_view password);
    /// Closes the connection.
    void CloseRemote();
    /// Whether a login is open.
    bool Connected() const;
    /// The entries of the current remote folder whose names match `mask`
    /// ("*" and "?" as wildcards; "*.*" all); folders only with FA_DIRECTORY.
    std::vector<FtpDirRow> Directory(std::string_view mask = "*.*", uint32_t attributes = 0);
    /// The current remote folder ("/" at the root, no trailing "/"); "" when not connected.
    std::string GetCurDir() const;
    /// Changes the remote folder; false when the server refuses it.
    bool SetCurDir(std::string_view dir);
    /// Deletes a file of the current remote folder.
    bool DeleteFile(std::string_view name);
    /// Sends a local file to the current remote folder under `remote`.
    bool PutFile(std::string_view local, std::string_view remote, uint32_t flags = 0,
                 uint32_t context = 0);
    /// Opens a file of the current remote folder for GENERIC_READ or GENERIC_WRITE; null on
    /// failure.
    std::unique_ptr<inet::FtpRemoteFile> OpenFile(std::string_view name, uint32_t access);

    /// The error number of the last failure (internet numbers, errno for local files).
    int Error() const { return error_; }
    void Error(int number) { error_ = number; }
    /// The reason of the last failure for logs and traces (never the password).
    std::string errorDetail() const;
    /// The remote host and user name of the connection.
    const std::string& RemoteHost() const { return host_; }
    const std::string& UserName() const { return user_; }
    /// Whether a call or a remote file is running.
    bool busy() const;

    /// The internet handle and the connection handle.
    std::shared_ptr<inet::InternetSession> internetHandle() const { return session_; }
    void internetHandle(std::shared_ptr<inet::InternetSession> session) {
        session_ = std::move(session);
    }
    std::shared_ptr<inet::FtpConnection> connectionHandle() const { return connection_; }
    void connectionHandle(std::shared_ptr<inet::FtpConnection> connection);

    /// Connects through an internet handle (its proxy) with the server's own
    /// port when `port` is 0; null on failure (the reason in `error`).
    static std::shared_ptr<inet::FtpConnection> connect(
        std::shared_ptr<inet::InternetSession> session, std::string_view server, int port,
        std::string_view user, std::string_view password, int* error = nullptr);

protected:
    /// The status callback: `code` is an internet status code.
    virtual void InternetStatus(uint32_t context, int code);
    /// A listing line that was left out, for the program's log.
    virtual void ListingNote(const std::string& text);
    /// Remembers the host and user name of a connection made through the handles.
    void rememberLogin(std::string host, std::string user) {
        host_ = std::move(host);
        user_ = std::move(user);
    }

private:
    /// A name of library text as the server spells it.
    static std::string utf8Name(std::string_view name);
    // Connected and no call running; otherwise the error is set.
    bool readyForCall();
    void attach();

    std::string agent_;
    std::shared_ptr<inet::InternetSession> session_;
    std::shared_ptr<inet::FtpConnection> connection_;
    std::string host_;
    std::string user_;
    int error_ = 0;
    bool running_ = false;
};

}  // namespace zorv
