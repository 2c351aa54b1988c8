#pragma once
// The library's FTP client: the platform's FTP class with an owner window
// that receives status texts and transfer progress, a cached listing of one
// remote folder, the texts of status codes and error numbers, a connection
// through a named proxy, and block-wise transfers.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inet/ftp.h"

namespace zorv {

class KX_Ftp : public CFtp {
public:
    /// An FTP object reporting to `owner`; `agent` goes to the platform's FTP class.
    explicit KX_Ftp(QObject* owner = nullptr, std::string agent = {});

    /// The owner window (null when it is gone).
    QObject* Owner() const { return owner_.data(); }
    /// The cached listing.
    const std::vector<FtpDirRow>& Dir() const { return dir_; }
    /// The last status text.
    const std::string& Status() const { return status_; }
    /// Sets the status text; the owner's `FtpAddInfo` gets it first unless a
    /// busy status code came last.
    const std::string& Status(std::string_view text);

    /// Replaces the cached listing with the entries of the current remote
    /// folder that match `mask` (folders included).
    const std::vector<FtpDirRow>& GetDirectory(std::string_view mask);
    /// Look-ups in the cached listing by row number (from 1) or exact name;
    /// a row not found gives the empty value.
    std::string GetName(int row) const;
    std::string GetName(std::string_view name) const;
    int64_t GetSize(int row) const;
    int64_t GetSize(std::string_view name) const;
    Date GetDate(int row) const;
    Date GetDate(std::string_view name) const;
    std::string GetTime(int row) const;
    std::string GetTime(std::string_view name) const;
    std::string GetAttrib(int row) const;
    std::string GetAttrib(std::string_view name) const;

    /// The text of an error number: "" for 0 and below, our text for an
    /// internet number, the system's for an errno value, else "Internet Error " + number.
    static std::string InetErrorMsg(int number);
    /// The status callback: sets `Status` from the code and lets window events run once.
    void InternetStatus(uint32_t context, int code) override;
    /// Whether the last status code was a busy one (30, 31, 40, 41).
    bool frequentStatus() const { return frequent_; }

    /// An internet handle for a named FTP proxy: "ftp=ftp://" + host + ":" + port.
    std::shared_ptr<inet::InternetSession> OpenProxySession(std::string_view agent,
                                                            std::string_view proxyHost,
                                                            int proxyPort);
    /// A connection handle to the FTP server on its default port through `handle`.
    std::shared_ptr<inet::FtpConnection> ConnectFTPSite(
        const std::shared_ptr<inet::InternetSession>& handle, std::string_view server,
        std::string_view user, std::string_view password);
    /// Connects through a proxy; TRUE when the connection handle is there.
    bool ConnectProxy(std::string_view agent, std::string_view server, std::string_view user,
                      std::string_view password, std::string_view proxyHost, int proxyPort);
    /// Sends a local file (the platform's `PutFile`).
    bool PutFile(std::string_view local, std::string_view remote, uint32_t flags = 0,
                 uint32_t context = 0);

    /// Downloads `remote` of the current remote folder to `local`; TRUE when
    /// the whole file arrived.  The size comes from the cached listing.
    bool GetLowLevel(std::string_view remote, std::string_view local, bool unused = false);
    /// Uploads `local` to `remote` in the current remote folder; TRUE when the
    /// whole file was sent.
    bool PutLowLevel(std::string_view local, std::string_view remote, bool unused = false);

    /// The time-left step of a transfer at the clock's current second.
    void UpdateTimeLeft(uint64_t done, uint64_t total, int start, bool upload);
    /// The last time left shown, in seconds.
    uint32_t LastShownTimeLeft() const { return lastShown_; }
    /// The time-left text of a number of seconds ("1:05:09", "5:09", "45", "").
    static std::string TimeLeftText(uint32_t seconds);

protected:
    void ListingNote(const std::string& text) override;

private:
    const FtpDirRow* find(int row) const;
    const FtpDirRow* find(std::string_view name) const;
    class Report;
    void progressStart(uint64_t total);
    void progressStep(int blocks, uint64_t done, const std::string& totalText);
    void progressEnd(bool clearBytes);

    QPointer<QObject> owner_;
    std::string status_;
    std::vector<FtpDirRow> dir_;
    bool frequent_ = false;
    uint32_t lastShown_ = 0;
};

}  // namespace zorv
