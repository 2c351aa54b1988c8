#pragma once
// An internet session as the library opens it: the agent name and, for a
// named proxy, the proxy list text.  The proxy is used as an HTTP CONNECT
// proxy that the connections are tunnelled through.

#include <memory>
#include <string>
#include <string_view>

namespace zorv::inet {

enum AccessType : int {
    INTERNET_OPEN_TYPE_PRECONFIG = 0,
    INTERNET_OPEN_TYPE_DIRECT = 1,
    INTERNET_OPEN_TYPE_PROXY = 3,
};

class InternetSession {
public:
    InternetSession(std::string agent, int accessType, std::string proxyList);
    const std::string& agent() const { return agent_; }
    int accessType() const { return accessType_; }
    /// The proxy list text as given ("ftp=ftp://host:port").
    const std::string& proxyList() const { return proxyList_; }
    /// The proxy for libcurl ("http://host:port"), "" for a direct connection.
    const std::string& proxyUrl() const { return proxyUrl_; }

private:
    std::string agent_;
    int accessType_;
    std::string proxyList_;
    std::string proxyUrl_;
};

/// Opens a session; null when a named proxy is asked for and the list names
/// no usable host and port.
std::shared_ptr<InternetSession> InternetOpenA(std::string_view agent, int accessType,
                                               std::string_view proxyList = {},
                                               std::string_view bypass = {}, int flags = 0);

}  // namespace zorv::inet
