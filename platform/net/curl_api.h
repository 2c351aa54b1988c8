#pragma once
// libcurl, opened on first use: the functions the transfers call.  The types
// and constants come from libcurl's own header.

#include <curl/curl.h>

#include <string>

#include "platform/runtime/library_api.h"

// The functions taken from the library, named without their "curl_".
#define ZORV_CURL_FUNCTIONS(X) \
    X(global_init)             \
    X(easy_init)               \
    X(easy_cleanup)            \
    X(easy_reset)              \
    X(easy_setopt)             \
    X(easy_getinfo)            \
    X(easy_perform)            \
    X(easy_pause)              \
    X(easy_strerror)           \
    X(easy_escape)             \
    X(free)                    \
    X(slist_append)            \
    X(slist_free_all)          \
    X(multi_init)              \
    X(multi_cleanup)           \
    X(multi_add_handle)        \
    X(multi_remove_handle)     \
    X(multi_perform)           \
    X(multi_poll)              \
    X(multi_info_read)

namespace zorv::net {

struct CurlApi {
#define ZORV_CURL_MEMBER(name) ZORV_LIBRARY_MEMBER_AS(name, curl_##name)
    ZORV_CURL_FUNCTIONS(ZORV_CURL_MEMBER)
#undef ZORV_CURL_MEMBER
    bool bind(SharedLibrary& library);
    /// curl_global_init; the reason when it fails.
    std::string start();
};

/// libcurl's functions, loaded and started (curl_global_init) once, from any
/// thread; nullptr with the reason in `error` when the library cannot be had.
const CurlApi* curlApi(std::string& error);

/// Tests: the library opened instead of libcurl from now on; empty for
/// libcurl itself.  Tables handed out before stay valid.
void setCurlLibraryForTests(const std::string& soname);

}  // namespace zorv::net
