#pragma once
// An HTTP client object over libcurl.  Its easy handle is the connection
// handle: the connection stays open after a call and serves the next call to
// the same host, port and security flag.  A request carries exactly the
// caller's header lines, Host, the Content-Length of a body and the agent name
// as User-Agent.  HTTPS checks certificate and host name; [Http] CaFile adds
// trust and [Http] Timeout (30 s) bounds every silence.  A user name and
// password are sent only in answer to the server's challenge.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

namespace inet {
class CurlSession;
}

constexpr uint32_t INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr uint32_t INTERNET_FLAG_SECURE = 0x00800000u;
constexpr uint16_t INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr uint16_t INTERNET_DEFAULT_HTTPS_PORT = 443;

class CHttp {
public:
    explicit CHttp(std::string agent = "Zorv", std::string openText = {});
    ~CHttp();
    CHttp(const CHttp&) = delete;
    CHttp& operator=(const CHttp&) = delete;

    std::string RemoteHost;
    std::string UserName;
    std::string Password;
    uint16_t Port = INTERNET_DEFAULT_HTTP_PORT;
    std::string Agent;

    /// Opens the internet handle; TRUE when it is open.
    bool Open();
    bool hasInternetHandle() const { return internetOpen_; }
    /// Makes the connection handle for `server` ("host" or "host:port"); the
    /// port of the text wins over `port`.  Keeps an open one of the same host,
    /// port and security flag.
    bool ConnectRemote(std::string_view server, std::optional<uint16_t> port = std::nullopt,
                       uint32_t flags = 0);
    bool Connected() const;
    void CloseRemote();

    /// Prepares a request on the connection.
    bool OpenRequest(std::string_view verb, std::string_view object, std::string_view version,
                     uint32_t flags = 0);
    /// Adds header lines (CR LF separated) to the prepared request.
    bool AddRequestHeaders(std::string_view headers);
    /// Sends the prepared request with `headers` added and `body`; TRUE when an answer came.
    bool SendRequest(std::string_view headers, std::string_view body);
    /// The body of the last answer, byte for byte.
    const std::string& GetResponse() const { return response_; }
    /// The header of the last answer.
    const std::string& GetResponseHeader() const { return responseHeader_; }
    /// The status code of the last answer (0 when none came).
    long statusCode() const { return status_; }
    void CloseRequest();
    /// Why the last call failed; never holds a password.
    const std::string& lastError() const { return error_; }

    // Added by the library.
    std::string GetDocumentByForm(std::string_view server = {}, std::string_view path = {},
                                  std::string_view formData = {},
                                  std::optional<std::string_view> header = std::nullopt);
    std::string PostToDocumentOnserver(std::optional<std::string_view> server,
                                       std::string_view filePath, std::string_view unused = {},
                                       std::optional<uint16_t> port = std::nullopt,
                                       uint32_t flags = 0);
    std::string GetDocumentByGetOrPost(std::string_view server, std::string_view path = {},
                                       std::string_view data = {}, std::string_view header = {},
                                       std::string_view method = "GET",
                                       std::optional<uint16_t> port = std::nullopt,
                                       uint32_t flags = 0);

private:
    struct Request {
        std::string verb, object, version, headers;
    };

    std::string openText_;
    bool internetOpen_ = false;
    std::unique_ptr<inet::CurlSession> connection_;
    uint16_t connectedPort_ = 0;
    bool connectedSecure_ = false;
    std::optional<Request> request_;
    std::string response_;
    std::string responseHeader_;
    long status_ = 0;
    std::string error_;
};

}  // namespace zorv
