/*
 * Connects the platform's FTP class to an owner object: status codes become texts, which go to the
 * owner if it implements FtpAddInfoOwner and are kept as the last status. It also caches one
 * directory listing that the look-ups by row or name read, so GetDirectory must run before they
 * can find anything. Connecting through a proxy first opens a session, then a connection on it,
 * and stores both handles in the base class.
 */
#include "lib/transfer/kx_ftp.h"

#include <locale.h>

#include <cerrno>
#include <cstring>

#include "lib/general/diagnostic_log.h"
#include "lib/transfer/ftp_owner.h"
#include "platform/inet/wininet_codes.h"
#include "platform/ui/ui_service.h"

namespace zorv {

// The owner is held weakly through a QPointer, which turns null when the object is destroyed; it
// is not owned here.
KX_Ftp::KX_Ftp(QObject* owner, std::string agent) : CFtp(std::move(agent)), owner_(owner) {}

const std::string& KX_Ftp::Status(std::string_view text) {
    if (!frequent_) {
        // The cast gives null when the owner is gone or lacks this interface. The text is then
        // only stored.
        if (auto* o = dynamic_cast<FtpAddInfoOwner*>(owner_.data()))
            o->FtpAddInfo(std::string(text));
    }
    status_ = std::string(text);
    return status_;
}

const std::vector<FtpDirRow>& KX_Ftp::GetDirectory(std::string_view mask) {
    // Replaces dir_, so references and row pointers from an earlier listing are no longer valid.
    dir_ = Directory(mask, FA_DIRECTORY);
    return dir_;
}

const FtpDirRow* KX_Ftp::find(int row) const {
    // Rows count from 1. Row 0 must be refused here, because subtracting 1 would give an index far
    // outside the list.
    if (row < 1 || static_cast<size_t>(row) > dir_.size()) return nullptr;
    return &dir_[static_cast<size_t>(row - 1)];
}

// Compares names exactly, including case, and gives the first match.
const FtpDirRow* KX_Ftp::find(std::string_view name) const {
    for (const auto& r : dir_)
        if (r.name == name) return &r;
    return nullptr;
}

std::string KX_Ftp::GetName(int row) const {
    const auto* r = find(row);
    return r ? r->name : std::string();
}
std::string KX_Ftp::GetName(std::string_view name) const {
    const auto* r = find(name);
    return r ? r->name : std::string();
}
int64_t KX_Ftp::GetSize(int row) const {
    const auto* r = find(row);
    return r ? r->size : 0;
}
// A result of 0 means either an empty file or a name not in the listing; GetLowLevel takes its
// total from here.
int64_t KX_Ftp::GetSize(std::string_view name) const {
    const auto* r = find(name);
    return r ? r->size : 0;
}
Date KX_Ftp::GetDate(int row) const {
    const auto* r = find(row);
    return r ? r->date : Date();
}
Date KX_Ftp::GetDate(std::string_view name) const {
    const auto* r = find(name);
    return r ? r->date : Date();
}
std::string KX_Ftp::GetTime(int row) const {
    const auto* r = find(row);
    return r ? r->time : std::string();
}
std::string KX_Ftp::GetTime(std::string_view name) const {
    const auto* r = find(name);
    return r ? r->time : std::string();
}
std::string KX_Ftp::GetAttrib(int row) const {
    const auto* r = find(row);
    return r ? r->attributes : std::string();
}
std::string KX_Ftp::GetAttrib(std::string_view name) const {
    const auto* r = find(name);
    return r ? r->attributes : std::string();
}

std::string KX_Ftp::InetErrorMsg(int number) {
    if (number <= 0) return {};
    std::string text = inet::errorText(number);
    if (!text.empty()) return text;
    // errno values: the system's English text.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c) {
        const char* s = strerror_l(number, c);
        // For a number it does not know the system returns a text starting with these 13
        // characters; the numbered fallback below is used instead.
        if (s && std::strncmp(s, "Unknown error", 13) != 0) return s;
    }
    return "Internet Error " + std::to_string(number);
}

void KX_Ftp::InternetStatus(uint32_t, int code) {
    // Cleared before the code is examined, so only the busy codes set it again. Status reads the
    // flag, so it must be set before the text is passed on.
    frequent_ = false;
    const char* text = nullptr;
    switch (code) {
        case 10:
            text = "Seek FTP site... ";
            break;
        case 11:
            text = "FTP Site found";
            break;
        case 20:
            text = "Make connection with server...";
            break;
        case 21:
            text = "Connection made with server";
            break;
        case 30:
            text = "Send request...";
            frequent_ = true;
            break;
        case 31:
            text = "Request send";
            frequent_ = true;
            break;
        case 40:
            text = "Busy receiving...";
            frequent_ = true;
            break;
        case 41:
            text = "Answer received";
            frequent_ = true;
            break;
        case 42:
            text = "CTL answer received";
            break;
        case 43:
            text = "Prefetch";
            break;
        case 50:
            text = "Close connection...";
            break;
        case 51:
            text = "Connection closed";
            break;
        case 60:
            // Leaves the previous text standing and runs no events, but the busy flag has already
            // been cleared.
            return;
        case 70:
            text = "Close handle ...";
            break;
        case 100:
            text = "Request done";
            break;
        case 110:
            text = "Redirect";
            break;
        default:
            text = "Unknown FTP Status";
            break;
    }
    Status(text);
    // Handlers can run inside this callback and may end the owner, so code after a status change
    // must look at owner_ again.
    ui().pumpEvents();
}

std::shared_ptr<inet::InternetSession> KX_Ftp::OpenProxySession(std::string_view agent,
                                                                std::string_view proxyHost,
                                                                int proxyPort) {
    const std::string list =
        "ftp=ftp://" + std::string(proxyHost) + ":" + std::to_string(proxyPort);
    return inet::InternetOpenA(agent, inet::INTERNET_OPEN_TYPE_PROXY, list);
}

std::shared_ptr<inet::FtpConnection> KX_Ftp::ConnectFTPSite(
    const std::shared_ptr<inet::InternetSession>& handle, std::string_view server,
    std::string_view user, std::string_view password) {
    if (!handle) {
        Error(inet::ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return nullptr;
    }
    int error = 0;
    auto c = CFtp::connect(handle, server, 0, user, password, &error);
    // Overwrites the error whichever way the attempt ended, so a number from an earlier call does
    // not linger.
    Error(error);
    return c;
}

bool KX_Ftp::ConnectProxy(std::string_view agent, std::string_view server, std::string_view user,
                          std::string_view password, std::string_view proxyHost, int proxyPort) {
    auto session = OpenProxySession(agent, proxyHost, proxyPort);
    // Stored even when null, so a failed attempt does not leave an older session in place. The
    // connection handle below is treated the same way.
    internetHandle(session);
    if (!session) {
        Error(inet::ERROR_INTERNET_INVALID_URL);
        return false;
    }
    auto c = ConnectFTPSite(session, server, user, password);
    connectionHandle(c);
    // The login is remembered only after a successful connection.
    if (c) rememberLogin(std::string(server), std::string(user));
    return c != nullptr;
}

bool KX_Ftp::PutFile(std::string_view local, std::string_view remote, uint32_t flags,
                     uint32_t context) {
    // The qualified name is needed: a plain PutFile would call this method again without end.
    return CFtp::PutFile(local, remote, flags, context);
}

void KX_Ftp::ListingNote(const std::string& text) {
    // Listing notes go to the diagnostic log, not to the owner or the status text.
    LogInfo("ADDINFO", text);
}

}  // namespace zorv
