/*
 * Sends HTTP requests through one libcurl easy handle that is kept between calls. The order is
 * ConnectRemote, OpenRequest, optionally AddRequestHeaders, then SendRequest, which sets every
 * option anew from the members and leaves body, header and status to be read afterwards.
 * Connecting just looks up the host and makes the handle; network traffic to the server starts
 * with the send. Closing the connection also drops the prepared request, while a sent request
 * stays prepared until it is replaced or closed.
 */
#include "platform/inet/http.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>

#include "platform/inet/curl_session.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Asks the system resolver whether the name has an address and throws the addresses away; the call
// blocks until the resolver answers.
bool resolvable(const std::string& host) {
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found) ::freeaddrinfo(found);
    return rc == 0;
}

// libcurl delivers a body in pieces, hence the append. Returning less than the full size would
// make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// The header lines of a CR LF separated text, without empty ones.
std::vector<std::string> headerLines(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.emplace_back(text.substr(start, end - start));
        // Stepping over one character makes CR LF yield an empty piece, which the length test
        // drops. A text without a final line end still gives its last line.
        start = end + 1;
    }
    return out;
}

bool hasHeader(const std::vector<std::string>& lines, std::string_view name) {
    // The colon belongs to the prefix so that "Accept" does not match "Accept-Language: en".
    const std::string prefix = lower(name) + ":";
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return lower(l).rfind(prefix, 0) == 0; });
}

// Owns a libcurl string list. libcurl keeps just the pointer it is given, so this object must
// outlive the transfer that uses it.
class HeaderList {
public:
    explicit HeaderList(const net::CurlApi& curl) : curl_(curl) {}
    ~HeaderList() { curl_.slist_free_all(list_); }
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    void add(const std::string& line) { list_ = curl_.slist_append(list_, line.c_str()); }
    curl_slist* get() const { return list_; }

private:
    const net::CurlApi& curl_;
    curl_slist* list_ = nullptr;
};

}  // namespace

CHttp::CHttp(std::string agent, std::string openText)
    : Agent(std::move(agent)), openText_(std::move(openText)) {}

// Defined here because the header merely declares CurlSession, and destroying the unique_ptr needs
// the full type.
CHttp::~CHttp() = default;

bool CHttp::Open() {
    std::string why;
    const net::CurlApi* curl = net::curlApi(why);
    internetOpen_ = curl && curl->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!curl) error_ = why;
    return internetOpen_;
}

bool CHttp::ConnectRemote(std::string_view server, std::optional<uint16_t> port, uint32_t flags) {
    std::string host(server);
    uint16_t p = port.value_or(Port);
    const size_t colon = host.rfind(':');
    // A port is split off when there is exactly one colon. An IPv6 address such as "::1" has
    // several and is taken whole as the host.
    if (colon != std::string::npos && host.find(':') == colon) {
        const std::string digits = host.substr(colon + 1);
        const bool number =
            !digits.empty() && digits.size() <= 5 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The limit of five digits keeps `stoi` from overflowing; "host:", "host:0" and
        // "host:70000" are all refused. The old connection is closed too, so a later request
        // cannot go to the previous server.
        if (!number || std::stoi(digits) < 1 || std::stoi(digits) > 65535) {
            error_ = "the server " + host + " has no usable port";
            CloseRemote();
            return false;
        }
        p = static_cast<uint16_t>(std::stoi(digits));
        host.resize(colon);
    }
    // The flag selects https but does not change the port, which comes from the text, the argument
    // or `Port`, in that order.
    const bool secure = flags & INTERNET_FLAG_SECURE;
    // A connection of the same host, port and security serves again.
    if (connection_ && host == RemoteHost && p == connectedPort_ && secure == connectedSecure_)
        return true;
    // From here on the old connection and its prepared request are gone, even if the new host
    // turns out to be unknown.
    CloseRemote();
    RemoteHost = host;
    if (!resolvable(host)) {
        error_ = "the host " + host + " is not known";
        return false;
    }
    connection_ = std::make_unique<inet::CurlSession>();
    if (!connection_->valid()) {
        // The reason is copied before the reset destroys the session that holds it.
        error_ = connection_->detail().empty() ? "no connection handle" : connection_->detail();
        connection_.reset();
        return false;
    }
    connectedPort_ = p;
    connectedSecure_ = secure;
    return true;
}

bool CHttp::Connected() const {
    // Tells that a handle exists, not that a socket to the server is open.
    return connection_ != nullptr;
}

void CHttp::CloseRemote() {
    CloseRequest();
    connection_.reset();
    connectedPort_ = 0;
    connectedSecure_ = false;
}

bool CHttp::OpenRequest(std::string_view verb, std::string_view object, std::string_view version,
                        uint32_t) {
    if (!connection_) {
        error_ = "not connected";
        return false;
    }
    const auto bad = [](std::string_view s) {
        return s.find_first_of("\r\n ") != std::string_view::npos;
    };
    // A line break in any of these would split the request line. Blanks are refused in verb and
    // version but allowed in the object; an empty version is accepted and sent as HTTP/1.1.
    if (verb.empty() || bad(verb) || object.find_first_of("\r\n") != std::string_view::npos ||
        bad(version)) {
        error_ = "the request line cannot hold these texts";
        return false;
    }
    // Replaces an earlier prepared request together with its added headers.
    request_ = Request{std::string(verb), std::string(object), std::string(version), {}};
    return true;
}

bool CHttp::AddRequestHeaders(std::string_view headers) {
    if (!request_) return false;
    request_->headers += headers;
    // Ends the last line so that the next addition starts a new one instead of continuing it.
    if (!request_->headers.empty() && request_->headers.back() != '\n') request_->headers += "\r\n";
    return true;
}

bool CHttp::SendRequest(std::string_view headers, std::string_view body) {
    // Cleared before the checks, so a refused or failed send does not leave the previous status
    // and body to be read.
    response_.clear();
    responseHeader_.clear();
    status_ = 0;
    if (!request_ || !connection_) {
        error_ = "no request";
        return false;
    }
    CURL* e = connection_->easy();
    const net::CurlApi& curl = connection_->curl();
    // The reset forgets all options but keeps live connections, which is what lets the next call
    // reuse one. Every setting must therefore come after it.
    curl.easy_reset(e);
    connection_->applyTls(inet::TlsPolicy::fromSettings("Http"));
    const std::chrono::seconds silence = inet::timeoutFromSettings("Http");
    connection_->applyTimeout(silence);
    connection_->endAfterSilence(silence);
    std::string object = request_->object.empty() ? "/" : request_->object;
    if (object.front() != '/') object.insert(0, "/");
    const std::string url =
        std::string(connectedSecure_ ? "https://" : "http://") +
        (RemoteHost.find(':') != std::string::npos ? "[" + RemoteHost + "]" : RemoteHost) + ":" +
        std::to_string(connectedPort_) + pathToUtf8(object).bytes();
    curl.easy_setopt(e, CURLOPT_URL, url.c_str());
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is returned to the caller as the answer, with its 3xx status.
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(e, CURLOPT_HTTP_VERSION,
                     request_->version == "HTTP/1.0" ? static_cast<long>(CURL_HTTP_VERSION_1_0)
                                                     : static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl.easy_setopt(e, CURLOPT_USERAGENT, Agent.c_str());
    curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
    curl.easy_setopt(e, CURLOPT_WRITEDATA, &response_);
    curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, collect);
    curl.easy_setopt(e, CURLOPT_HEADERDATA, &responseHeader_);
    if (!UserName.empty()) {
        // Sent only when the server asks (libcurl probes first with several methods).
        curl.easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
        curl.easy_setopt(e, CURLOPT_USERNAME, UserName.c_str());
        curl.easy_setopt(e, CURLOPT_PASSWORD, Password.c_str());
    }
    const std::string& verb = request_->verb;
    if (body.empty()) {
        // No body, so no Content-Length either.
        curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
        // Must follow CURLOPT_HTTPGET, which switches NOBODY off again. Without it libcurl would
        // wait for a body that a HEAD answer does not have; CURLOPT_CUSTOMREQUEST changes the
        // verb's text and nothing else.
        if (verb == "HEAD") curl.easy_setopt(e, CURLOPT_NOBODY, 1L);
        if (verb != "GET") curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, verb.c_str());
    } else {
        curl.easy_setopt(e, CURLOPT_POST, 1L);
        // libcurl does not copy these bytes, so `body` must stay alive until the transfer ends.
        // The size is given because the view may hold zero bytes and has no terminator.
        curl.easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
        curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        if (verb != "POST") curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }
    // Exactly the caller's lines: nothing of libcurl's own.
    std::vector<std::string> lines = headerLines(request_->headers);
    for (auto& l : headerLines(headers)) lines.push_back(std::move(l));
    HeaderList list(curl);
    for (const auto& l : lines) list.add(l);
    // A name with nothing after the colon tells libcurl to leave out its own header of that name;
    // it is added where the caller has not supplied one.
    for (const char* own : {"Accept", "Expect", "Content-Type"})
        if (!hasHeader(lines, own)) list.add(std::string(own) + ":");
    curl.easy_setopt(e, CURLOPT_HTTPHEADER, list.get());
    const CURLcode rc = connection_->perform();
    // The list is freed when this function returns but the handle lives on, so it must not keep
    // the pointer.
    curl.easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    // An HTTP error status such as 404 is still an answer and returns true; this branch is for
    // failed transfers, whose partial body is dropped.
    if (rc != CURLE_OK) {
        error_ = connection_->detail().empty() ? curl.easy_strerror(rc) : connection_->detail();
        response_.clear();
        return false;
    }
    status_ = connection_->responseCode();
    error_.clear();
    return true;
}

void CHttp::CloseRequest() {
    // The connection and the last answer stay available.
    request_.reset();
}

}  // namespace zorv
