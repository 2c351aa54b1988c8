/*
 * Gives callers a Windows-1252 view of one FTP connection: names are turned into UTF-8 on the way
 * in and back on the way out, and the requests themselves are left to inet::FtpConnection.
 * ConnectRemote or connectionHandle supplies that connection, and later server requests pass
 * readyForCall first. Waits inside libcurl let window events run, so running_ turns away a second
 * call made from such an event. Failures leave a number in error_, either the connection's or an
 * errno value for the local file of PutFile.
 */
#include "platform/inet/ftp.h"

#include <cerrno>

#include "platform/inet/wininet_codes.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/name_chars.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

// Marks the object busy for the length of one call.
class Running {
public:
    explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
    ~Running() { flag_ = false; }

private:
    bool& flag_;
};

bool matches(std::string_view mask, const std::string& name) {
    if (mask.empty() || mask == "*.*" || mask == "*") return true;
    return nameMatches(mask, name, false);
}

}  // namespace

CFtp::CFtp(std::string agent) : agent_(std::move(agent)) {}

CFtp::~CFtp() {
    // The connection is shared and may outlive this object, while its sink holds a bare this.
    if (connection_) connection_->setStatusSink(nullptr);
}

void CFtp::attach() {
    if (!connection_) return;
    connection_->setStatusSink([this](int code) { InternetStatus(0, code); });
}

void CFtp::connectionHandle(std::shared_ptr<inet::FtpConnection> connection) {
    // Another owner may keep the old connection alive, so it must stop reporting here before the
    // new one is attached.
    if (connection_) connection_->setStatusSink(nullptr);
    connection_ = std::move(connection);
    attach();
}

std::shared_ptr<inet::FtpConnection> CFtp::connect(std::shared_ptr<inet::InternetSession> session,
                                                   std::string_view server, int port,
                                                   std::string_view user, std::string_view password,
                                                   int* error) {
    auto c = std::make_shared<inet::FtpConnection>(std::move(session), ansiToUtf8(server), port,
                                                   ansiToUtf8(user), ansiToUtf8(password));
    if (!c->open()) {
        if (error) *error = c->error();
        return nullptr;
    }
    return c;
}

bool CFtp::ConnectRemote(std::string_view host, std::string_view user, std::string_view password) {
    if (busy()) {
        error_ = inet::ERROR_FTP_TRANSFER_IN_PROGRESS;
        return false;
    }
    Running r(running_);
    CloseRemote();
    host_ = std::string(host);
    user_ = std::string(user);
    if (!session_) session_ = inet::InternetOpenA(agent_, inet::INTERNET_OPEN_TYPE_DIRECT);
    auto c = std::make_shared<inet::FtpConnection>(session_, ansiToUtf8(host), 0, ansiToUtf8(user),
                                                   ansiToUtf8(password));
    // Attached before open(), so that the status codes of the login itself reach InternetStatus.
    // After a failure the connection stays in place for errorDetail() to read its text.
    connectionHandle(c);
    if (!c->open()) {
        error_ = c->error();
        return false;
    }
    error_ = 0;
    return true;
}

void CFtp::CloseRemote() {
    if (connection_) {
        // The connection's closing reports still reach the status callback.
        connection_.reset();
    }
}

bool CFtp::Connected() const {
    return connection_ && connection_->isOpen();
}

std::string CFtp::errorDetail() const {
    if (connection_ && !connection_->detail().empty()) return connection_->detail();
    return inet::errorText(error_);
}

bool CFtp::busy() const {
    // running_ spans one call of this object; the connection's own flag also covers a remote file
    // that OpenFile handed out and that is still alive.
    return running_ || (connection_ && connection_->busy());
}

std::string CFtp::utf8Name(std::string_view name) {
    return pathToUtf8(name).bytes();
}

// Looks only at this object's flag. A remote file still alive is refused one level down, by the
// connection, with the same error number.
bool CFtp::readyForCall() {
    if (!Connected()) {
        error_ = inet::ERROR_INTERNET_INCORRECT_HANDLE_STATE;
        return false;
    }
    if (running_) {
        error_ = inet::ERROR_FTP_TRANSFER_IN_PROGRESS;
        return false;
    }
    return true;
}

// An empty result stands for a failure as well as for a folder without matches; error_, which is 0
// after success, tells them apart.
std::vector<FtpDirRow> CFtp::Directory(std::string_view mask, uint32_t attributes) {
    std::vector<FtpDirRow> rows;
    if (!readyForCall()) return rows;
    Running r(running_);
    auto entries =
        connection_->list([this](const std::string& line) { ListingNote(pathFromUtf8(line)); });
    if (!entries) {
        error_ = connection_->error();
        return rows;
    }
    error_ = 0;
    for (const auto& e : *entries) {
        FtpDirRow row;
        row.name = pathFromUtf8(e.name);
        if (e.directory && !(attributes & FA_DIRECTORY)) continue;
        if (!matches(mask, row.name)) continue;
        row.size = e.size;
        row.date = e.date;
        row.time = e.time;
        row.attributes = e.directory ? "D" : "";
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string CFtp::GetCurDir() const {
    return Connected() ? pathFromUtf8(connection_->curDir()) : std::string();
}

bool CFtp::SetCurDir(std::string_view dir) {
    if (!readyForCall()) return false;
    Running r(running_);
    const bool ok = connection_->setCurDir(utf8Name(dir));
    error_ = connection_->error();
    return ok;
}

bool CFtp::DeleteFile(std::string_view name) {
    if (!readyForCall()) return false;
    Running r(running_);
    const bool ok = connection_->remove(utf8Name(name));
    error_ = connection_->error();
    return ok;
}

std::unique_ptr<inet::FtpRemoteFile> CFtp::OpenFile(std::string_view name, uint32_t access) {
    if (!readyForCall()) return nullptr;
    Running r(running_);
    std::unique_ptr<inet::FtpRemoteFile> f;
    // Writing wins when both bits are set. The file refers to the connection without owning it, so
    // it has to be destroyed before the connection is.
    if (access & GENERIC_WRITE)
        f = connection_->openWrite(utf8Name(name));
    else if (access & GENERIC_READ)
        f = connection_->openRead(utf8Name(name));
    else {
        error_ = inet::ERROR_INTERNET_INVALID_OPERATION;
        return nullptr;
    }
    error_ = f ? 0 : connection_->error();
    return f;
}

bool CFtp::PutFile(std::string_view local, std::string_view remote, uint32_t, uint32_t) {
    auto in = os::ifstream(pathToUtf8(local), std::ios::binary);
    if (!in) {
        error_ = errno ? errno : ENOENT;
        return false;
    }
    auto f = OpenFile(remote, GENERIC_WRITE);
    if (!f) return false;
    std::vector<char> buf(64 * 1024);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const auto n = static_cast<size_t>(in.gcount());
        // The last read comes up short and ends the loop, yet its bytes still count: 100000 bytes
        // arrive as 65536 and then 34464.
        if (n > 0 && !f->write(buf.data(), n)) {
            error_ = connection_->error();
            return false;
        }
    }
    if (in.bad()) {
        error_ = EIO;
        // Aborted rather than closed, since close() would end the upload as if the local file were
        // complete.
        f->abort();
        return false;
    }
    // A successful write only means that the bytes were buffered; the outcome of the upload comes
    // with close().
    const bool ok = f->close();
    error_ = ok ? 0 : connection_->error();
    return ok;
}

void CFtp::InternetStatus(uint32_t, int) {}

void CFtp::ListingNote(const std::string&) {}

}  // namespace zorv
