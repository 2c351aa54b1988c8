/*
 * Binds OpenSSL in two steps, libssl's functions in bind and libcrypto's in start, and hands the
 * table out through sslApi.
 */
#include "platform/net/ssl_api.h"

namespace zorv::net {
static constinit LibraryApi<SslApi> tables("libssl.so.3");

bool SslApi::bind(SharedLibrary& library) {
    return true ZORV_SSL_FUNCTIONS(ZORV_LIBRARY_BIND);
}

std::string SslApi::start() {
    // Stays loaded to the end, like libssl.
    SharedLibrary library({"libcrypto.so.3"});
    // The macro receives just a function name, so this local must be called library, like bind's
    // parameter.
    if (library.loaded() && (true ZORV_CRYPTO_FUNCTIONS(ZORV_LIBRARY_BIND))) return {};
    return library.error();
}

std::string SslApi::errors() const {
    std::string text;
    // Takes the oldest error first; 0 means the queue is empty.
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!text.empty()) text += "; ";
        text += buf;
    }
    return text;
}

const SslApi* sslApi(std::string& error) {
    return tables.get(error);
}

void setSslLibraryForTests(const std::string& soname) {
    tables.useLibrary(soname);
}

}  // namespace zorv::net
