/*
 * Runs FTP requests one after another on a single libcurl handle, so that they can share one
 * login. A request passes refuseWhenBusy, has prepare put the handle back to a known state, sets
 * its own options, runs, and ends in finish, which turns libcurl's result into error_ and detail_.
 * The current folder is kept as an absolute path in curDir_ and goes into the URLs in full.
 * FtpRemoteFile spreads one transfer over many calls: a ring buffer sits between the caller's
 * reads or writes and libcurl's callbacks, and busy_ blocks other requests as long as the file
 * object lives.
 */
#include "platform/inet/ftp_connection.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/inet/wininet_codes.h"
#include "platform/runtime/clock.h"

namespace zorv::inet {
namespace {

// Percent-encodes one path part, so that "a b#1" becomes "a%20b%231" and no character of a name
// can act as URL syntax. The string belongs to libcurl and goes back through its own free.
std::string escape(const CurlSession& session, const std::string& part) {
    if (!session.valid()) return {};
    const net::CurlApi& curl = session.curl();
    char* s = curl.easy_escape(session.easy(), part.c_str(), static_cast<int>(part.size()));
    std::string out = s ? s : "";
    curl.free(s);
    return out;
}

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        const size_t slash = std::min(path.find('/', pos), path.size());
        if (slash > pos) parts.push_back(path.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return parts;
}

std::string printable(std::string_view line) {
    std::string out;
    for (unsigned char c : line) out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    return out;
}

}  // namespace

FtpConnection::FtpConnection(std::shared_ptr<InternetSession> session, std::string server, int port,
                             std::string user, std::string password)
    : session_(std::move(session)),
      user_(std::move(user)),
      password_(std::move(password)),
      tls_(TlsPolicy::fromSettings("Ftp")) {
    // An unusable address leaves base_ empty; the constructor has no way to report that, so
    // refuseWhenBusy does at the first request.
    base_ = baseUrl(server, port);
    implicitTls_ = base_.rfind("ftps://", 0) == 0;
    if (!curl_.valid()) return;
    CURL* e = curl_.easy();
    curl_.applyTls(tls_);
    curl_.applyTimeout(timeoutFromSettings("Ftp"));
    if (!implicitTls_)
        curl_.curl().easy_setopt(
            e, CURLOPT_USE_SSL,
            static_cast<long>(tls_.allowPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_.curl().easy_setopt(e, CURLOPT_USERNAME, user_.c_str());
    curl_.curl().easy_setopt(e, CURLOPT_PASSWORD, password_.c_str());
    curl_.curl().easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_.curl().easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_.curl().easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024);
    if (session_ && !session_->proxyUrl().empty()) {
        curl_.curl().easy_setopt(e, CURLOPT_PROXY, session_->proxyUrl().c_str());
        curl_.curl().easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 1L);
    }
}

FtpConnection::~FtpConnection() {
    curl_.setStatusSink(nullptr);
    if (quote_) curl_.curl().slist_free_all(quote_);
    std::fill(password_.begin(), password_.end(), '\0');
}

void FtpConnection::setStatusSink(std::function<void(int)> sink) {
    curl_.setStatusSink(std::move(sink));
}

std::string FtpConnection::baseUrl(const std::string& server, int port) {
    std::string s = server;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    std::string scheme = "ftp";
    for (const char* p : {"ftp://", "ftps://"}) {
        if (s.size() > std::strlen(p) &&
            std::equal(p, p + std::strlen(p), s.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            })) {
            scheme = std::string(p, std::strlen(p) - 3);
            s.erase(0, std::strlen(p));
            break;
        }
    }
    if (!s.empty() && s.back() == '/') s.pop_back();
    if (s.empty()) return {};
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7F || c == '/' || c == '@' || c == '?' || c == '#' || c == '\\')
            return {};
    std::string host = s;
    const size_t bracket = s.rfind(']');
    const size_t colon = s.rfind(':');
    // A colon inside brackets belongs to the IPv6 address: "[::1]" has no port, "[::1]:21" has
    // port 21.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        if (s.front() != '[' && s.find(':') != colon) return {};  // a bare IPv6 address
        const std::string digits = s.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {};
        const int n = std::stoi(digits);
        if (n < 1 || n > 65535) return {};
        host = s.substr(0, colon);
        // A port given as argument wins over the one in the address; with neither, the URL carries
        // none and libcurl takes the default of the scheme.
        if (port == 0) port = n;
    }
    if (host.empty()) return {};
    if (port < 0 || port > 65535) return {};
    return scheme + "://" + host + (port ? ":" + std::to_string(port) : std::string()) + "/";
}

// The handle keeps its options from one request to the next, so those that a request may set are
// reset here, including callbacks and pointers that may refer to a destroyed FtpRemoteFile. Call
// it before setting any option of the new request.
void FtpConnection::prepare(const std::string& url) {
    CURL* e = curl_.easy();
    curl_.curl().easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_.curl().easy_setopt(e, CURLOPT_NOBODY, 0L);
    curl_.curl().easy_setopt(e, CURLOPT_UPLOAD, 0L);
    curl_.curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_.curl().easy_setopt(e, CURLOPT_QUOTE, nullptr);
    curl_.curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &FtpConnection::discard);
    curl_.curl().easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_.curl().easy_setopt(e, CURLOPT_READFUNCTION, nullptr);
    curl_.curl().easy_setopt(e, CURLOPT_READDATA, nullptr);
    curl_.curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &FtpConnection::collectHeader);
    curl_.curl().easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_.curl().easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    // libcurl keeps only the pointer to the list, so the option is cleared above before the memory
    // goes.
    if (quote_) {
        curl_.curl().slist_free_all(quote_);
        quote_ = nullptr;
    }
    headers_.clear();
}

std::string FtpConnection::dirUrl(const std::string& dir) const {
    std::string url = base_ + "%2F";
    for (const auto& part : components(dir)) url += escape(curl_, part) + "/";
    return url;
}

std::string FtpConnection::fileUrl(const std::string& name) const {
    return dirUrl(curDir_) + escape(curl_, name);
}

bool FtpConnection::refuseWhenBusy() {
    if (busy_) {
        error_ = ERROR_FTP_TRANSFER_IN_PROGRESS;
        detail_ = errorText(error_);
        return true;
    }
    if (base_.empty() || !curl_.valid()) {
        error_ = base_.empty() ? ERROR_INTERNET_INVALID_URL : ERROR_INTERNET_OUT_OF_HANDLES;
        // A library that could not be loaded says so by name.
        detail_ = !base_.empty() && !curl_.detail().empty() ? curl_.detail() : errorText(error_);
        return true;
    }
    return false;
}

bool FtpConnection::finish(CURLcode rc) {
    curl_.queueStatus(INTERNET_STATUS_REQUEST_COMPLETE);
    curl_.flushStatus();
    if (rc == CURLE_OK) {
        error_ = 0;
        detail_.clear();
        return true;
    }
    detail_ = curl_.detail();
    error_ = errorFromCurl(rc, detail_);
    return false;
}

// Works on the text alone, without asking the server: "/a/./b/../c/" gives "/a/c", and ".." at the
// root stays at the root.
std::string FtpConnection::normalise(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& part : components(path)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(part);
    }
    std::string s;
    for (const auto& part : out) s += "/" + part;
    return s.empty() ? "/" : s;
}

bool FtpConnection::open() {
    open_ = false;
    if (refuseWhenBusy()) return false;
    prepare(base_);
    curl_.curl().easy_setopt(curl_.easy(), CURLOPT_NOBODY, 1L);
    // The asterisk lets the login succeed on a server that refuses FEAT. The reply arrives through
    // collectHeader, and quote_ must live until the request is done.
    quote_ = curl_.curl().slist_append(nullptr, "*FEAT");
    curl_.curl().easy_setopt(curl_.easy(), CURLOPT_QUOTE, quote_);
    if (!finish(curl_.perform())) return false;
    mlsd_ = false;
    size_t pos = 0;
    while (pos < headers_.size()) {
        const size_t end = std::min(headers_.find('\n', pos), headers_.size());
        std::string_view line(headers_.data() + pos, end - pos);
        // Feature lines of the reply begin with a space. A server that lists MLST also offers
        // MLSD, whose lines have a fixed format, so list() prefers it to LIST.
        if (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
            if (line.size() >= 4 && (line.substr(0, 4) == "MLST" || line.substr(0, 4) == "mlst"))
                mlsd_ = true;
        }
        pos = end + 1;
    }
    char* entry = nullptr;
    curl_.curl().easy_getinfo(curl_.easy(), CURLINFO_FTP_ENTRY_PATH, &entry);
    curDir_ = normalise(entry ? std::string(entry) : std::string("/"));
    open_ = true;
    return true;
}

bool FtpConnection::setCurDir(const std::string& dir) {
    if (refuseWhenBusy()) return false;
    // The length of 3 makes the zero byte part of the set. A line break in a name would end the
    // FTP command early.
    if (dir.empty() || dir.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        error_ = ERROR_INTERNET_INVALID_OPERATION;
        detail_ = errorText(error_);
        return false;
    }
    // From "/pub", "../in" gives "/in". curDir_ takes the new value only once the server has
    // accepted it, so a refusal leaves the old folder current.
    const std::string target = normalise(dir.front() == '/' ? dir : curDir_ + "/" + dir);
    prepare(dirUrl(target));
    curl_.curl().easy_setopt(curl_.easy(), CURLOPT_NOBODY, 1L);
    if (!finish(curl_.perform())) return false;
    curDir_ = target;
    return true;
}

std::optional<std::vector<FtpListEntry>> FtpConnection::list(
    const std::function<void(const std::string&)>& skipped) {
    if (refuseWhenBusy()) return std::nullopt;
    prepare(dirUrl(curDir_));
    curl_.curl().easy_setopt(curl_.easy(), CURLOPT_CUSTOMREQUEST, mlsd_ ? "MLSD" : "LIST");
    curl_.curl().easy_setopt(curl_.easy(), CURLOPT_WRITEFUNCTION, &FtpConnection::collectBody);
    body_.clear();
    if (!finish(curl_.perform())) return std::nullopt;
    std::vector<FtpListEntry> entries;
    const Date today = Today();
    size_t pos = 0;
    while (pos < body_.size()) {
        const size_t end = std::min(body_.find('\n', pos), body_.size());
        std::string_view line(body_.data() + pos, end - pos);
        pos = end + 1;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        auto e = mlsd_ ? parseMlsdLine(line) : parseListLine(line, today);
        if (e && usableName(e->name)) {
            entries.push_back(std::move(*e));
            continue;
        }
        const bool dots =
            line.size() >= 2 && (line.substr(line.size() - 2) == " ." ||
                                 (line.size() >= 3 && line.substr(line.size() - 3) == " .."));
        const bool total = line.rfind("total ", 0) == 0;
        if (!dots && !total && skipped) skipped("FTP listing line left out: " + printable(line));
    }
    body_.clear();
    return entries;
}

bool FtpConnection::remove(const std::string& name) {
    if (refuseWhenBusy()) return false;
    if (!usableName(name)) {
        error_ = ERROR_INTERNET_INVALID_OPERATION;
        detail_ = errorText(error_);
        return false;
    }
    prepare(dirUrl(curDir_));
    curl_.curl().easy_setopt(curl_.easy(), CURLOPT_NOBODY, 1L);
    // An absolute path, since the quoted command runs before libcurl changes the folder: "/pub"
    // and "a.txt" give "DELE /pub/a.txt". Without an asterisk in front, a refusal by the server
    // fails the request.
    const std::string path = (curDir_ == "/" ? "" : curDir_) + "/" + name;
    quote_ = curl_.curl().slist_append(nullptr, ("DELE " + path).c_str());
    curl_.curl().easy_setopt(curl_.easy(), CURLOPT_QUOTE, quote_);
    return finish(curl_.perform());
}

std::unique_ptr<FtpRemoteFile> FtpConnection::openRead(const std::string& name) {
    if (refuseWhenBusy()) return nullptr;
    if (!usableName(name)) {
        error_ = ERROR_INTERNET_INVALID_OPERATION;
        detail_ = errorText(error_);
        return nullptr;
    }
    // The constructor sets busy_, so the checks have to come first; if begin fails, destroying the
    // file clears it again.
    std::unique_ptr<FtpRemoteFile> f(new FtpRemoteFile(*this, false));
    if (!f->begin(fileUrl(name))) return nullptr;
    return f;
}

std::unique_ptr<FtpRemoteFile> FtpConnection::openWrite(const std::string& name) {
    if (refuseWhenBusy()) return nullptr;
    if (!usableName(name)) {
        error_ = ERROR_INTERNET_INVALID_OPERATION;
        detail_ = errorText(error_);
        return nullptr;
    }
    std::unique_ptr<FtpRemoteFile> f(new FtpRemoteFile(*this, true));
    if (!f->begin(fileUrl(name))) return nullptr;
    return f;
}

size_t FtpConnection::collectHeader(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<FtpConnection*>(self);
    // Text beyond the limit is dropped but reported as taken, since a smaller count would make
    // libcurl fail the request.
    if (c->headers_.size() < 64 * 1024) c->headers_.append(data, size * count);
    return size * count;
}

// Returning 0 for a piece that would pass 64 MiB makes libcurl end the transfer with a write
// error, so list() gives no value.
size_t FtpConnection::collectBody(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<FtpConnection*>(self);
    // A listing larger than this is not a listing a window can show.
    if (c->body_.size() + size * count > (64u << 20)) return 0;
    c->body_.append(data, size * count);
    return size * count;
}

size_t FtpConnection::discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

FtpRemoteFile::FtpRemoteFile(FtpConnection& c, bool writing)
    : c_(c), writing_(writing), ring_(kCapacity) {
    c_.busy_ = true;
}

// A file dropped without close() counts as abandoned, and its transfer is cut off. busy_ is
// cleared last, as the abort still uses the shared handle.
FtpRemoteFile::~FtpRemoteFile() {
    if (!closed_) abort();
    c_.busy_ = false;
}

bool FtpRemoteFile::begin(const std::string& url) {
    c_.prepare(url);
    CURL* e = c_.curl_.easy();
    if (writing_) {
        c_.curl_.curl().easy_setopt(e, CURLOPT_UPLOAD, 1L);
        c_.curl_.curl().easy_setopt(e, CURLOPT_READFUNCTION, &FtpRemoteFile::onRead);
        c_.curl_.curl().easy_setopt(e, CURLOPT_READDATA, this);
    } else {
        c_.curl_.curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &FtpRemoteFile::onData);
        c_.curl_.curl().easy_setopt(e, CURLOPT_WRITEDATA, this);
    }
    if (!c_.curl_.start()) {
        c_.finish(CURLE_FAILED_INIT);
        closed_ = true;
        return false;
    }
    // Open until the server accepted the transfer: data flows or is asked for.
    while (!started_ && c_.curl_.step(std::chrono::milliseconds(10))) {
    }
    // A failure after the first data is the reads' to report.
    if (!started_ && !c_.curl_.running() && c_.curl_.result() != CURLE_OK) {
        c_.finish(c_.curl_.result());
        // Marked closed so that the destructor doesn't call abort(), which would replace this
        // error with its own.
        closed_ = true;
        return false;
    }
    return true;
}

// Needs n <= space(). The copy wraps: in a ring of 8 with head_ 6 and size_ 1, 3 bytes are split
// into 1 at index 7 and 2 at the front.
void FtpRemoteFile::put(const char* data, size_t n) {
    const size_t tail = (head_ + size_) % ring_.size();
    const size_t first = std::min(n, ring_.size() - tail);
    std::memcpy(ring_.data() + tail, data, first);
    std::memcpy(ring_.data(), data + first, n - first);
    size_ += n;
}

void FtpRemoteFile::take(char* out, size_t n) {
    const size_t first = std::min(n, ring_.size() - head_);
    std::memcpy(out, ring_.data() + head_, first);
    std::memcpy(out + first, ring_.data(), n - first);
    head_ = (head_ + n) % ring_.size();
    size_ -= n;
}

void FtpRemoteFile::exchange() {
    sinceTurn_ = 0;
    if (paused_) {
        // Cleared first, because resuming can call the callback at once, which may pause the
        // transfer again.
        paused_ = false;
        c_.curl_.resume();
    }
    c_.curl_.step(std::chrono::milliseconds(0));
}

void FtpRemoteFile::exchangeOrWait() {
    exchange();
    if (c_.curl_.running()) c_.curl_.step(std::chrono::milliseconds(10));
}

// Waits until max bytes are there or the transfer ends, so true with got < max means the end of
// the file. After a broken transfer the buffered bytes still come out first, and false comes with
// the read that falls short.
bool FtpRemoteFile::read(char* out, size_t max, size_t& got) {
    got = 0;
    if (writing_ || closed_) return false;
    CurlSession& s = c_.curl_;
    // Below half full, libcurl refills the ring at every turn.
    if (s.running() && sinceTurn_ >= kTurn && size_ < ring_.size() / 2) exchange();
    while (size_ < max && s.running()) {
        exchange();
        if (size_ < max && s.running()) s.step(std::chrono::milliseconds(10));
    }
    got = std::min(max, size_);
    take(out, got);
    sinceTurn_ += got;
    if (got < max && !s.running() && s.result() != CURLE_OK) {
        c_.finish(s.result());
        return false;
    }
    return true;
}

// An upload should end only after close() has set inputEnd_, so a request that stops earlier
// counts as failed even when libcurl reports success.
bool FtpRemoteFile::sending() {
    CurlSession& s = c_.curl_;
    if (s.running()) return true;
    c_.finish(s.result() == CURLE_OK ? CURLE_SEND_ERROR : s.result());
    return false;
}

// Lends the caller a stretch of the ring to fill in place; hold counts the bytes filled and
// release makes them visible to onRead. room covers only the stretch up to the ring's end, so it
// can be less than the free space.
char* FtpRemoteFile::reserve(size_t& room) {
    room = 0;
    if (!writing_ || closed_ || !sending()) return nullptr;
    // A full ring is sent down to half before more is taken.
    if (space() == 0) {
        while (c_.curl_.running() && size_ > ring_.size() / 2) exchangeOrWait();
        if (!sending() || space() == 0) return nullptr;
    }
    const size_t tail = (head_ + size_ + held_) % ring_.size();
    room = std::min(space(), ring_.size() - tail);
    return ring_.data() + tail;
}

bool FtpRemoteFile::release(size_t n) {
    if (!writing_ || closed_ || n > held_) return false;
    held_ -= n;
    size_ += n;
    sinceTurn_ += n;
    // libcurl sends what the socket takes at every turn.
    if (c_.curl_.running() && sinceTurn_ >= kTurn) exchange();
    return sending();
}

// The block is held piece by piece and released in one go at the end, so onRead never sees part of
// it.
bool FtpRemoteFile::write(const char* data, size_t size) {
    while (size > 0) {
        size_t room = 0;
        char* at = reserve(room);
        if (!at) return false;
        const size_t n = std::min(size, room);
        std::memcpy(at, data, n);
        hold(n);
        data += n;
        size -= n;
    }
    return release(held_);
}

bool FtpRemoteFile::close() {
    if (closed_) return false;
    CurlSession& s = c_.curl_;
    if (!writing_ && (s.running() || size_ > 0)) {
        abort();
        return false;
    }
    // Set before the loop: onRead then reports the end of the data once the ring is empty, where
    // it would otherwise pause again and keep the loop from finishing.
    inputEnd_ = true;
    while (s.running()) exchangeOrWait();
    closed_ = true;
    return c_.finish(s.result());
}

void FtpRemoteFile::abort() {
    if (closed_) return;
    // Set before finish, whose status report may lead back here.
    closed_ = true;
    c_.curl_.abort();
    c_.finish(CURLE_ABORTED_BY_CALLBACK);
}

size_t FtpRemoteFile::onData(char* data, size_t size, size_t count, void* self) {
    auto* f = static_cast<FtpRemoteFile*>(self);
    const size_t n = size * count;
    // A piece is taken whole or not at all (libcurl keeps it while paused);
    // one larger than the whole ring makes room for itself.
    if (f->size_ == 0 && n > f->ring_.size()) {
        f->ring_.assign(n, '\0');
        f->head_ = 0;
    }
    if (n > f->space()) {
        f->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    f->put(data, n);
    f->started_ = true;
    return n;
}

size_t FtpRemoteFile::onRead(char* data, size_t size, size_t count, void* self) {
    auto* f = static_cast<FtpRemoteFile*>(self);
    // Being asked for data shows that the server accepted the upload, even if there is none to
    // give yet.
    f->started_ = true;
    const size_t n = std::min(size * count, f->size_);
    if (n == 0) {
        // To libcurl 0 is the end of the file, so an empty ring before close() has to pause
        // instead.
        if (f->inputEnd_) return 0;
        f->paused_ = true;
        return CURL_READFUNC_PAUSE;
    }
    f->take(data, n);
    return n;
}

}  // namespace zorv::inet
