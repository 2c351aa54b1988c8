#pragma once
// OpenSSL (libssl and libcrypto), opened on first use: the functions the
// mail connections call.  The types and constants come from OpenSSL's headers;
// its macros that are calls are members here too.

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <string>

namespace zorv::net {

struct SslApi {
    // libssl
    decltype(&::TLS_client_method) TLS_client_method;
    decltype(&::SSL_CTX_new) SSL_CTX_new;
    decltype(&::SSL_CTX_free) SSL_CTX_free;
    decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl;
    decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify;
    decltype(&::SSL_CTX_set_default_verify_paths) SSL_CTX_set_default_verify_paths;
    decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations;
    decltype(&::SSL_new) SSL_new;
    decltype(&::SSL_free) SSL_free;
    decltype(&::SSL_ctrl) SSL_ctrl;
    decltype(&::SSL_get0_param) SSL_get0_param;
    decltype(&::SSL_set1_host) SSL_set1_host;
    decltype(&::SSL_set_fd) SSL_set_fd;
    decltype(&::SSL_connect) SSL_connect;
    decltype(&::SSL_read) SSL_read;
    decltype(&::SSL_write) SSL_write;
    decltype(&::SSL_get_error) SSL_get_error;
    decltype(&::SSL_get_verify_result) SSL_get_verify_result;
    decltype(&::SSL_get1_peer_certificate) SSL_get1_peer_certificate;
    // libcrypto
    decltype(&::ERR_get_error) ERR_get_error;
    decltype(&::ERR_clear_error) ERR_clear_error;
    decltype(&::ERR_error_string_n) ERR_error_string_n;
    decltype(&::X509_free) X509_free;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc;
    decltype(&::X509_verify_cert_error_string) X509_verify_cert_error_string;

    // What OpenSSL's headers spell as macros over SSL_ctrl and SSL_CTX_ctrl.
    long setMinProtoVersion(SSL_CTX* ctx, int version) const {
        return SSL_CTX_ctrl(ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, version, nullptr);
    }
    long setMode(SSL* ssl, long mode) const { return SSL_ctrl(ssl, SSL_CTRL_MODE, mode, nullptr); }
    long setTlsextHostName(SSL* ssl, const char* name) const {
        return SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                        const_cast<char*>(name));
    }
    /// The texts of OpenSSL's queued errors, "; " between them (the queue is emptied).
    std::string errors() const;
};

/// OpenSSL's functions, loaded once from any thread; nullptr with the reason
/// in `error` when libssl or libcrypto cannot be had.
const SslApi* sslApi(std::string& error);

/// Tests: the library opened instead of libssl; false when it came too late
/// (the library was opened already).  Call before the first sslApi().
bool setSslLibraryForTests(const char* soname);

}  // namespace zorv::net
