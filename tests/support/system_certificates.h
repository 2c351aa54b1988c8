#pragma once
// For the tests of extra trusted certificates: the system's certificate file
// is bound over by a test one inside a private mount namespace of the test
// process, so the machine's own store is never touched.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/net/curl_api.h"

namespace zorv::test {

// The certificate file libcurl trusts by default ("" when it has none).
inline std::string systemCaFile() {
    std::string error;
    const net::CurlApi* curl = net::curlApi(error);
    if (!curl) return "";
    CURL* h = curl->easy_init();
    char* path = nullptr;
    curl->easy_getinfo(h, CURLINFO_CAINFO, &path);
    std::string out = path ? path : "";
    curl->easy_cleanup(h);
    return out;
}

// Enters a private mount namespace and sets `bundle` to the system's
// certificate file; "" when done, else why the test cannot run here.
inline std::string privateCertificateStore(std::string& bundle) {
    bundle = systemCaFile();
    if (bundle.empty() || !std::filesystem::is_regular_file(bundle))
        return "SKIPPED: libcurl names no system certificate file";
    if (::geteuid() != 0) return "SKIPPED: a mount namespace needs root";
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "SKIPPED: no private mount namespace allowed here";
    return "";
}

}  // namespace zorv::test
