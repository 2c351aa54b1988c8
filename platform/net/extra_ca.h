#pragma once
// Certificates a setting names ([Mail] SmtpCaFile, [Ftp] CaFile, [Http]
// CaFile) trusted beside the system's store, never instead of it.

#include <curl/curl.h>

#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace zorv::net {

/// Adds the certificates of `file` to the store of `ctx`; false, with
/// OpenSSL's reason in `error`, when the file cannot be read.
bool addTrustedCertificates(SSL_CTX* ctx, const std::string& file, std::string& error);

/// Makes the TLS connections of `easy` trust `*file` as well as the system's
/// store ("" adds nothing).  `file` must outlive the transfers of `easy`.
void trustExtraCertificates(CURL* easy, const std::string* file);

}  // namespace zorv::net
