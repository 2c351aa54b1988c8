/*
 * Sends one mail message through libcurl. SendMail() turns RemoteHost into a URL, has the message
 * write its MIME text into an Upload, and sets up a curl handle for the transfer. While
 * easy_perform runs, libcurl calls back into readUpload() for the text and pump() for window
 * events. The handle points at locals of SendMail() (the upload, the recipient list, the error
 * buffer), so these must live until the transfer ends.
 */
#include "platform/mail/smtp_client.h"

#include <cstring>
#include <memory>

#include "platform/net/curl_api.h"
#include "platform/net/extra_ca.h"
#include "platform/runtime/cp1252.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

struct Upload {
    std::string text;
    size_t pos = 0;
};

// Gives out the text piece by piece; pos never passes the end. A text of 100000 bytes with a
// 65536-byte buffer goes out as 65536, then 34464, then 0, which tells libcurl that the mail is
// complete.
size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, up->text.size() - up->pos);
    std::memcpy(buffer, up->text.data() + up->pos, n);
    up->pos += n;
    return n;
}

// A result other than 0 would make libcurl abort the transfer.
int pump(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    ui().pumpEvents();
    return 0;
}

struct EasyDeleter {
    const net::CurlApi* curl;
    void operator()(CURL* c) const { curl->easy_cleanup(c); }
};
struct ListDeleter {
    const net::CurlApi* curl;
    void operator()(curl_slist* l) const { curl->slist_free_all(l); }
};

// Only these exact spellings count as on; "True", for one, is off.
bool settingOn(std::string_view key) {
    const std::string v = Settings::instance().value("Mail", key);
    return v == "1" || v == "true" || v == "yes" || v == "TRUE" || v == "YES";
}

}  // namespace

CSmtp::CSmtp(CEmail message, std::string mailer)
    : message_(std::move(message)), mailer_(std::move(mailer)) {}

void CSmtp::setCredentials(std::string user, std::string password) {
    user_ = std::move(user);
    password_ = std::move(password);
}

std::string CSmtp::serverUrl(const std::string& host) {
    std::string h = ansiToUtf8(host);
    while (!h.empty() && (h.back() == ' ' || h.back() == '/')) h.pop_back();
    while (!h.empty() && h.front() == ' ') h.erase(0, 1);
    if (h.empty()) return {};
    for (unsigned char c : h)
        if (c <= 0x20 || c == 0x7F) return {};
    if (h.rfind("smtp://", 0) == 0 || h.rfind("smtps://", 0) == 0) return h;
    if (h.find("://") != std::string::npos) return {};
    const size_t colon = h.rfind(':');
    const bool implicitTls = colon != std::string::npos && h.substr(colon + 1) == "465";
    return (implicitTls ? "smtps://" : "smtp://") + h;
}

bool CSmtp::SendMail() {
    error_.clear();
    const std::string url = serverUrl(RemoteHost);
    if (url.empty()) {
        error_ = "no usable SMTP server";
        return false;
    }
    Upload upload;
    if (!message_.mimeText(mailer_, upload.text, error_)) return false;
    if (message_.DestList.empty()) {
        error_ = "no recipients";
        return false;
    }

    const net::CurlApi* api = net::curlApi(error_);
    if (!api) return false;
    std::unique_ptr<CURL, EasyDeleter> curl(api->easy_init(), EasyDeleter{api});
    if (!curl) {
        error_ = "libcurl could not start";
        return false;
    }
    CURL* c = curl.get();
    std::unique_ptr<curl_slist, ListDeleter> recipients(nullptr, ListDeleter{api});
    for (const auto& address : message_.DestList) {
        curl_slist* grown = api->slist_append(recipients.get(), ("<" + address + ">").c_str());
        if (!grown) {
            error_ = "out of memory";
            return false;
        }
        // slist_append returns the head of the same list, now longer. Without release(), reset()
        // would free the nodes that grown still uses. On failure the old list stays owned and is
        // freed.
        recipients.release();
        recipients.reset(grown);
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::string from = "<" + message_.FromAddress + ">";
    const std::string caFile = pathToUtf8(Settings::instance().path("Mail", "SmtpCaFile")).bytes();

    api->easy_setopt(c, CURLOPT_URL, url.c_str());
    api->easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    api->easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    api->easy_setopt(c, CURLOPT_UPLOAD, 1L);
    api->easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    api->easy_setopt(c, CURLOPT_READDATA, &upload);
    api->easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.text.size()));
    // CURLUSESSL_ALL fails when the server offers no TLS, while CURLUSESSL_TRY goes on in plain
    // text.
    api->easy_setopt(c, CURLOPT_USE_SSL,
                     settingOn("SmtpAllowPlain") ? static_cast<long>(CURLUSESSL_TRY)
                                                 : static_cast<long>(CURLUSESSL_ALL));
    api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    net::trustExtraCertificates(c, &caFile);
    if (!user_.empty()) {
        // libcurl copies these strings, so the temporaries may end with the statement.
        api->easy_setopt(c, CURLOPT_USERNAME, ansiToUtf8(user_).c_str());
        api->easy_setopt(c, CURLOPT_PASSWORD, ansiToUtf8(password_).c_str());
    }
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // Gives up after 60 seconds below 1 byte per second; a large mail that keeps moving has no
    // total time limit.
    api->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // Without this, libcurl would not call pump().
    api->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, pump);
    api->easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode rc = api->easy_perform(c);
    if (rc != CURLE_OK) {
        // The buffer starts zeroed, so an empty one means libcurl wrote no details and the general
        // text for rc is used.
        error_ = errorBuffer[0] ? errorBuffer : api->easy_strerror(rc);
        return false;
    }
    return true;
}

}  // namespace zorv
