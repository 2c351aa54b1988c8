#include "platform/net/curl_api.h"

#include <atomic>
#include <memory>

#include "platform/runtime/shared_library.h"

namespace zorv::net {
namespace {

const char* testLibrary = nullptr;
std::atomic<bool> opened{false};

struct Loaded {
    std::unique_ptr<SharedLibrary> library;
    CurlApi api{};
    bool ok = false;
    std::string error;
};

Loaded load() {
    opened = true;
    Loaded l;
    l.library = std::make_unique<SharedLibrary>(
        std::initializer_list<const char*>{testLibrary ? testLibrary : "libcurl.so.4"});
    SharedLibrary& lib = *l.library;
    CurlApi& a = l.api;
    l.ok =
        lib.loaded() && lib.bind(a.global_init, "curl_global_init") &&
        lib.bind(a.easy_init, "curl_easy_init") && lib.bind(a.easy_cleanup, "curl_easy_cleanup") &&
        lib.bind(a.easy_reset, "curl_easy_reset") && lib.bind(a.easy_setopt, "curl_easy_setopt") &&
        lib.bind(a.easy_getinfo, "curl_easy_getinfo") &&
        lib.bind(a.easy_perform, "curl_easy_perform") &&
        lib.bind(a.easy_pause, "curl_easy_pause") &&
        lib.bind(a.easy_strerror, "curl_easy_strerror") &&
        lib.bind(a.easy_escape, "curl_easy_escape") && lib.bind(a.free, "curl_free") &&
        lib.bind(a.slist_append, "curl_slist_append") &&
        lib.bind(a.slist_free_all, "curl_slist_free_all") &&
        lib.bind(a.multi_init, "curl_multi_init") &&
        lib.bind(a.multi_cleanup, "curl_multi_cleanup") &&
        lib.bind(a.multi_add_handle, "curl_multi_add_handle") &&
        lib.bind(a.multi_remove_handle, "curl_multi_remove_handle") &&
        lib.bind(a.multi_perform, "curl_multi_perform") &&
        lib.bind(a.multi_poll, "curl_multi_poll") &&
        lib.bind(a.multi_info_read, "curl_multi_info_read");
    if (!l.ok) {
        l.error = lib.error();
    } else if (const CURLcode rc = a.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        l.ok = false;
        l.error = std::string("libcurl could not start: ") + a.easy_strerror(rc);
    }
    return l;
}

}  // namespace

const CurlApi* curlApi(std::string& error) {
    static const Loaded loaded = load();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

bool setCurlLibraryForTests(const char* soname) {
    if (opened) return false;
    testLibrary = soname;
    return true;
}

}  // namespace zorv::net
