#pragma once
// libcurl, opened on first use: the functions the transfers call.  The types
// and constants come from libcurl's own header.

#include <curl/curl.h>

#include <string>

namespace zorv::net {

struct CurlApi {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_pause) easy_pause;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_escape) easy_escape;
    decltype(&::curl_free) free;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_info_read) multi_info_read;
};

/// libcurl's functions, loaded and started (curl_global_init) once, from any
/// thread; nullptr with the reason in `error` when the library cannot be had.
const CurlApi* curlApi(std::string& error);

/// Tests: the library opened instead of libcurl; false when it came too late
/// (the library was opened already).  Call before the first curlApi().
bool setCurlLibraryForTests(const char* soname);

}  // namespace zorv::net
