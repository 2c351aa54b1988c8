// The requests the library adds to the HTTP object: a form post, a file post
// and a GET or POST with the caller's headers, port and flags.

#include <fcntl.h>
#include <unistd.h>

#include "platform/inet/http.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_service.h"

namespace zorv {

namespace {

const std::string kFormHeader = "Content-Type: application/x-www-form-urlencoded\r\n";
// Both defaults end in an empty line, while kFormHeader ends after a single line break, so that
// PostToDocumentOnserver can put it last in a longer block.
const std::string kPostDefault =
    "Content-Type: application/x-www-form-urlencoded\r\nAccept: */*\r\n\r\n";
const std::string kGetDefault = "Accept: */*\r\n\r\n";

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readWhole(const std::string& path) {
    const int fd = os::open(pathToUtf8(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    // The loop ends on 0 at the end of the file and on -1 at a failure, so n tells the two apart
    // afterwards. Bytes read before a failure are dropped, while an empty file gives an empty
    // string, not nullopt.
    if (n < 0) return std::nullopt;
    return out;
}

}  // namespace

std::string CHttp::GetDocumentByForm(std::string_view server, std::string_view path,
                                     std::string_view formData,
                                     std::optional<std::string_view> header) {
    // Only an absent header gives the form type; an empty one passed by the caller stays empty.
    const std::string head(header.value_or(kFormHeader));
    if (!internetOpen_) Open();
    if (!internetOpen_) return "FORM_ERROR: Sessie niet juist open";
    ConnectRemote(server, INTERNET_DEFAULT_HTTP_PORT, 0);
    ui().pumpEvents();
    // The result of ConnectRemote is not used; the state is asked once pumpEvents has run.
    if (!Connected()) return "FORM_ERROR: Connect niet juist gemaakt";
    if (!OpenRequest("POST", path, "HTTP/1.0", INTERNET_FLAG_RELOAD) || !AddRequestHeaders(head))
        return "FORM_ERROR: Request niet juist verzonden";
    ui().pumpEvents();
    if (!SendRequest({}, formData)) {
        CloseRequest();
        return "FORM_ERROR: Request niet juist verzonden";
    }
    // The answer has to be fetched before the request is closed.
    std::string result = GetResponse();
    CloseRequest();
    return result;
}

std::string CHttp::PostToDocumentOnserver(std::optional<std::string_view> server,
                                          std::string_view filePath, std::string_view,
                                          std::optional<uint16_t> port, uint32_t flags) {
    std::string host(server.value_or(""));
    // The setting stands in only for an absent server, and localhost only for an empty setting; a
    // server passed as an empty string stays empty.
    if (!server) {
        host = Settings::instance().value("Http", "DefaultServer");
        if (host.empty()) host = "localhost";
    }
    const std::string path(filePath);
    if (path.empty() || !os::exists(pathToUtf8(path))) return "FOUT: " + path + " bestaat niet.";
    // The file is read in full before connecting, so an unreadable file costs no connection and
    // Content-Length is the exact size of the content.
    const std::optional<std::string> content = readWhole(path);
    if (!content) return "FOUT: " + path + " kan niet geopend worden.";
    ConnectRemote(host, port, flags);
    if (!Connected()) return "FOUT: geen verbinding kunnen maken met " + host + ".";
    const std::string headers = "Content-Length: " + std::to_string(content->size()) +
                                "\r\nAccept-Language: en\r\nConnection: Keep-Alive\r\n" +
                                kFormHeader;
    std::string result;
    if (!OpenRequest("POST", "/", "HTTP/1.0", flags)) {
        result = "FOUT: verzoek bij " + host + " mislukt.";
    } else {
        result = SendRequest(headers, *content) ? GetResponse()
                                                : "FOUT: verzending naar " + host + " mislukt.";
        CloseRequest();
    }
    // Both outcomes after a successful connect come through here, whereas CloseRequest runs only
    // when OpenRequest succeeded.
    CloseRemote();
    return result;
}

// A failure gives an empty text here, where the other two requests give an error text.
std::string CHttp::GetDocumentByGetOrPost(std::string_view server, std::string_view path,
                                          std::string_view data, std::string_view header,
                                          std::string_view method, std::optional<uint16_t> port,
                                          uint32_t flags) {
    uint16_t p = port.value_or(Port);
    // The secure flag goes before a port from the caller: 8080 with INTERNET_FLAG_SECURE becomes
    // 443. Port is set too, so a later call without a port starts from 443.
    if (flags & INTERNET_FLAG_SECURE) {
        p = INTERNET_DEFAULT_HTTPS_PORT;
        Port = INTERNET_DEFAULT_HTTPS_PORT;
    }
    if (!internetOpen_ && !Open()) return {};
    if (!ConnectRemote(server, p, flags)) return {};
    std::string result;
    if (OpenRequest(method, path, "HTTP/1.1", flags)) {
        std::string head(header);
        // The comparison is exact, so a method other than "POST" in capitals gets the GET default,
        // which has no content type.
        if (head.empty()) head = method == "POST" ? kPostDefault : kGetDefault;
        if (AddRequestHeaders(head)) {
            if (SendRequest({}, data)) result = GetResponse();
        }
        CloseRequest();
    }
    return result;
}

}  // namespace zorv
