/*
 * Binds libcurl's functions at run time into a table that curlApi hands out; the test override
 * changes the same static holder.
 */
#include "platform/net/curl_api.h"

namespace zorv::net {
static constinit LibraryApi<CurlApi> tables("libcurl.so.4");

bool CurlApi::bind(SharedLibrary& library) {
#define ZORV_CURL_BIND(name) ZORV_LIBRARY_BIND_AS(name, curl_##name)
    // The leading true gives the first macro expansion an expression to continue.
    return true ZORV_CURL_FUNCTIONS(ZORV_CURL_BIND);
#undef ZORV_CURL_BIND
}

std::string CurlApi::start() {
    const CURLcode rc = global_init(CURL_GLOBAL_DEFAULT);
    return rc == CURLE_OK ? std::string()
                          : std::string("libcurl could not start: ") + easy_strerror(rc);
}

const CurlApi* curlApi(std::string& error) {
    return tables.get(error);
}

void setCurlLibraryForTests(const std::string& soname) {
    tables.useLibrary(soname);
}

}  // namespace zorv::net
