#include "platform/net/ssl_api.h"

#include <atomic>
#include <memory>

#include "platform/runtime/shared_library.h"

namespace zorv::net {
namespace {

const char* testLibrary = nullptr;
std::atomic<bool> opened{false};

struct Loaded {
    std::unique_ptr<SharedLibrary> crypto;
    std::unique_ptr<SharedLibrary> ssl;
    SslApi api{};
    bool ok = false;
    std::string error;
};

bool bindSsl(SharedLibrary& lib, SslApi& a) {
    return lib.loaded() && lib.bind(a.TLS_client_method, "TLS_client_method") &&
           lib.bind(a.SSL_CTX_new, "SSL_CTX_new") && lib.bind(a.SSL_CTX_free, "SSL_CTX_free") &&
           lib.bind(a.SSL_CTX_ctrl, "SSL_CTX_ctrl") &&
           lib.bind(a.SSL_CTX_set_verify, "SSL_CTX_set_verify") &&
           lib.bind(a.SSL_CTX_set_default_verify_paths, "SSL_CTX_set_default_verify_paths") &&
           lib.bind(a.SSL_CTX_load_verify_locations, "SSL_CTX_load_verify_locations") &&
           lib.bind(a.SSL_new, "SSL_new") && lib.bind(a.SSL_free, "SSL_free") &&
           lib.bind(a.SSL_ctrl, "SSL_ctrl") && lib.bind(a.SSL_get0_param, "SSL_get0_param") &&
           lib.bind(a.SSL_set1_host, "SSL_set1_host") && lib.bind(a.SSL_set_fd, "SSL_set_fd") &&
           lib.bind(a.SSL_connect, "SSL_connect") && lib.bind(a.SSL_read, "SSL_read") &&
           lib.bind(a.SSL_write, "SSL_write") && lib.bind(a.SSL_get_error, "SSL_get_error") &&
           lib.bind(a.SSL_get_verify_result, "SSL_get_verify_result") &&
           lib.bind(a.SSL_get1_peer_certificate, "SSL_get1_peer_certificate");
}

bool bindCrypto(SharedLibrary& lib, SslApi& a) {
    return lib.loaded() && lib.bind(a.ERR_get_error, "ERR_get_error") &&
           lib.bind(a.ERR_clear_error, "ERR_clear_error") &&
           lib.bind(a.ERR_error_string_n, "ERR_error_string_n") &&
           lib.bind(a.X509_free, "X509_free") &&
           lib.bind(a.X509_VERIFY_PARAM_set1_ip_asc, "X509_VERIFY_PARAM_set1_ip_asc") &&
           lib.bind(a.X509_verify_cert_error_string, "X509_verify_cert_error_string");
}

Loaded load() {
    opened = true;
    Loaded l;
    l.crypto =
        std::make_unique<SharedLibrary>(std::initializer_list<const char*>{"libcrypto.so.3"});
    l.ssl = std::make_unique<SharedLibrary>(
        std::initializer_list<const char*>{testLibrary ? testLibrary : "libssl.so.3"});
    if (!bindCrypto(*l.crypto, l.api)) {
        l.error = l.crypto->error();
    } else if (!bindSsl(*l.ssl, l.api)) {
        l.error = l.ssl->error();
    } else {
        l.ok = true;
    }
    return l;
}

}  // namespace

std::string SslApi::errors() const {
    std::string text;
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!text.empty()) text += "; ";
        text += buf;
    }
    return text;
}

const SslApi* sslApi(std::string& error) {
    static const Loaded loaded = load();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

bool setSslLibraryForTests(const char* soname) {
    if (opened) return false;
    testLibrary = soname;
    return true;
}

}  // namespace zorv::net
