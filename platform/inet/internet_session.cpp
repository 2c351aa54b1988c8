/*
 * Turns a proxy list text into one proxy URL and opens sessions that carry it. InternetOpenA
 * builds the session, whose constructor runs proxyUrlOf for a named proxy; the empty URL that
 * marks an unusable list then makes InternetOpenA return null. The other access types keep the URL
 * empty and still get a session.
 */
#include "platform/inet/internet_session.h"

#include <cctype>

namespace zorv::inet {
namespace {

// "ftp=ftp://host:port", "ftp://host:port", "host:port" or "host" -> "http://host:port".
std::string proxyUrlOf(std::string_view list) {
    std::string_view s = list;
    const size_t semi = s.find(';');
    if (semi != std::string_view::npos) s = s.substr(0, semi);
    const size_t eq = s.find('=');
    if (eq != std::string_view::npos) s = s.substr(eq + 1);
    const size_t scheme = s.find("://");
    if (scheme != std::string_view::npos) s = s.substr(scheme + 3);
    if (!s.empty() && s.back() == '/') s.remove_suffix(1);
    if (s.empty()) return {};
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7F || c == '/' || c == '@' || c == '?' || c == '#') return {};
    // The port follows the last colon, outside the brackets of an IPv6 address.
    const size_t bracket = s.rfind(']');
    const size_t colon = s.rfind(':');
    // In "[::1]" the last colon, at 3, lies before the bracket at 4, so there is no port to check;
    // in "[::1]:8080" it lies after it.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string_view port = s.substr(colon + 1);
        // At most five digits keep n at 99999 or below, so the sum cannot overflow.
        if (port.empty() || port.size() > 5) return {};
        long n = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return {};
            n = n * 10 + (c - '0');
        }
        if (n < 1 || n > 65535) return {};
        if (colon == 0) return {};
    }
    return "http://" + std::string(s);
}

}  // namespace

InternetSession::InternetSession(std::string agent, int accessType, std::string proxyList)
    : agent_(std::move(agent)), accessType_(accessType), proxyList_(std::move(proxyList)) {
    if (accessType_ == INTERNET_OPEN_TYPE_PROXY) proxyUrl_ = proxyUrlOf(proxyList_);
}

std::shared_ptr<InternetSession> InternetOpenA(std::string_view agent, int accessType,
                                               std::string_view proxyList, std::string_view, int) {
    auto s =
        std::make_shared<InternetSession>(std::string(agent), accessType, std::string(proxyList));
    if (accessType == INTERNET_OPEN_TYPE_PROXY && s->proxyUrl().empty()) return nullptr;
    return s;
}

}  // namespace zorv::inet
