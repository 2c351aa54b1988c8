#pragma once
// OpenSSL (libssl and libcrypto), opened on first use: the functions the
// mail connections call.  The types and constants come from OpenSSL's headers;
// its macros that are calls are members here too.

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <string>

#include "platform/runtime/library_api.h"

// The functions taken from libssl.
#define ZORV_SSL_FUNCTIONS(X)           \
    X(TLS_client_method)                \
    X(SSL_CTX_new)                      \
    X(SSL_CTX_free)                     \
    X(SSL_CTX_ctrl)                     \
    X(SSL_CTX_set_verify)               \
    X(SSL_CTX_set_default_verify_paths) \
    X(SSL_CTX_load_verify_locations)    \
    X(SSL_new)                          \
    X(SSL_free)                         \
    X(SSL_ctrl)                         \
    X(SSL_get0_param)                   \
    X(SSL_set1_host)                    \
    X(SSL_set_fd)                       \
    X(SSL_connect)                      \
    X(SSL_read)                         \
    X(SSL_write)                        \
    X(SSL_get_error)                    \
    X(SSL_get_verify_result)            \
    X(SSL_get1_peer_certificate)

// The functions taken from libcrypto.
#define ZORV_CRYPTO_FUNCTIONS(X)     \
    X(ERR_get_error)                 \
    X(ERR_clear_error)               \
    X(ERR_error_string_n)            \
    X(X509_free)                     \
    X(X509_VERIFY_PARAM_set1_ip_asc) \
    X(X509_verify_cert_error_string)

namespace zorv::net {

struct SslApi {
    ZORV_SSL_FUNCTIONS(ZORV_LIBRARY_MEMBER)
    ZORV_CRYPTO_FUNCTIONS(ZORV_LIBRARY_MEMBER)
    bool bind(SharedLibrary& library);
    /// Takes the libcrypto functions; the reason when they cannot be had.
    std::string start();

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

/// Tests: the library opened instead of libssl from now on; empty for
/// libssl itself.  Tables handed out before stay valid.
void setSslLibraryForTests(const std::string& soname);

}  // namespace zorv::net
