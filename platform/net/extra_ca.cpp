#include "platform/net/extra_ca.h"

#include "platform/net/curl_api.h"
#include "platform/net/ssl_api.h"

namespace zorv::net {
namespace {

// libcurl's OpenSSL context before the handshake: the extra file joins the
// store libcurl has filled from the system's certificates.
CURLcode onSslContext(CURL*, void* sslContext, void* file) {
    std::string error;
    if (!addTrustedCertificates(static_cast<SSL_CTX*>(sslContext),
                                *static_cast<const std::string*>(file), error))
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

}  // namespace

bool addTrustedCertificates(SSL_CTX* ctx, const std::string& file, std::string& error) {
    const SslApi* ssl = sslApi(error);
    if (!ssl) return false;
    if (ssl->SSL_CTX_load_verify_locations(ctx, file.c_str(), nullptr) == 1) return true;
    error = "cannot read the trusted certificates of " + file + ": " + ssl->errors();
    return false;
}

void trustExtraCertificates(CURL* easy, const std::string* file) {
    std::string error;
    const CurlApi* curl = curlApi(error);
    if (!curl || !easy) return;
    const bool extra = file && !file->empty();
    curl->easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, extra ? &onSslContext : nullptr);
    curl->easy_setopt(easy, CURLOPT_SSL_CTX_DATA, extra ? file : nullptr);
    // A store changed for one handle is not shared with the next.
    curl->easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
}

}  // namespace zorv::net
