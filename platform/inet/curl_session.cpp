/*
 * Runs one libcurl transfer at a time, on an easy handle inside a multi handle, so that window
 * events keep running meanwhile. With the TLS policy and timeouts applied beforehand, perform
 * calls start and then step until the transfer ends; step drives libcurl, stores the result and
 * error text, and pumps events. The debug and close callbacks only queue status codes, which
 * flushStatus later passes to the sink.
 */
#include "platform/inet/curl_session.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/inet/wininet_codes.h"
#include "platform/net/extra_ca.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_service.h"

namespace zorv::inet {
namespace {

// Only these five spellings switch a setting on; "True" or "on" count as off.
bool settingOn(std::string_view section, std::string_view key) {
    const std::string v = Settings::instance().value(section, key);
    return v == "1" || v == "true" || v == "yes" || v == "TRUE" || v == "YES";
}

// libcurl's debug texts are not null-terminated, so the size is checked before the prefix is
// compared.
bool startsWith(const char* data, size_t size, std::string_view prefix) {
    return size >= prefix.size() && std::string_view(data, prefix.size()) == prefix;
}

}  // namespace

TlsPolicy TlsPolicy::fromSettings(std::string_view section) {
    TlsPolicy p;
    p.allowPlain = settingOn(section, "AllowPlain");
    p.caFile = pathToUtf8(Settings::instance().path(section, "CaFile")).bytes();
    return p;
}

std::chrono::seconds timeoutFromSettings(std::string_view section) {
    const std::string v = Settings::instance().value(section, "Timeout");
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // Empty text, trailing characters and values below 1 fall back to 30 seconds: "45" gives 45,
    // while "10s" and "0" give 30.
    if (v.empty() || *end != '\0' || n <= 0) return std::chrono::seconds(30);
    return std::chrono::seconds(n);
}

CurlSession::CurlSession() {
    api_ = net::curlApi(detail_);
    if (!api_) return;
    easy_ = api_->easy_init();
    multi_ = api_->multi_init();
    if (!valid()) {
        detail_ = "libcurl could not start";
        return;
    }
    api_->easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    api_->easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    // libcurl calls the debug function only in verbose mode, and most status codes depend on it.
    api_->easy_setopt(easy_, CURLOPT_VERBOSE, 1L);
    api_->easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, &CurlSession::onDebug);
    api_->easy_setopt(easy_, CURLOPT_DEBUGDATA, this);
    api_->easy_setopt(easy_, CURLOPT_CLOSESOCKETFUNCTION, &CurlSession::onClose);
    api_->easy_setopt(easy_, CURLOPT_CLOSESOCKETDATA, this);
    queueStatus(INTERNET_STATUS_HANDLE_CREATED);
}

// The easy handle leaves the multi handle before either is freed, as libcurl requires. Cleanup can
// still close sockets through onClose, which uses this object.
CurlSession::~CurlSession() {
    sink_ = nullptr;
    if (!api_) return;
    if (added_) api_->multi_remove_handle(multi_, easy_);
    if (easy_) api_->easy_cleanup(easy_);
    if (multi_) api_->multi_cleanup(multi_);
}

void CurlSession::applyTls(const TlsPolicy& policy) {
    if (!valid()) return;
    api_->easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    api_->easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    // This sets the lowest version accepted: TLS 1.2 or later.
    api_->easy_setopt(easy_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Kept in a member because its address is passed on, and the caller's policy may be gone
    // before the transfer runs.
    caFile_ = policy.caFile;
    net::trustExtraCertificates(easy_, &caFile_);
}

void CurlSession::applyTimeout(std::chrono::seconds silence) {
    if (!valid()) return;
    const long s = static_cast<long>(silence.count());
    api_->easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, s);
    api_->easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT, s);
    api_->easy_setopt(easy_, CURLOPT_ACCEPTTIMEOUT_MS, s * 1000);
    // Less than 1 byte per second for s seconds ends the transfer. No total time is set here, so a
    // long transfer may go on while data flows.
    api_->easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api_->easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, s);
}

bool CurlSession::start() {
    if (!valid() || running_) return false;
    errorBuffer_[0] = '\0';
    detail_.clear();
    result_ = CURLE_OK;
    if (api_->multi_add_handle(multi_, easy_) != CURLM_OK) return false;
    added_ = true;
    running_ = true;
    // No real byte total is negative, so the first check in silentTooLong sees a change and starts
    // its clock.
    moved_ = -1;
    return true;
}

bool CurlSession::silentTooLong() {
    if (silence_.count() <= 0) return false;
    curl_off_t up = 0;
    curl_off_t down = 0;
    long headers = 0;
    api_->easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &up);
    api_->easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &down);
    api_->easy_getinfo(easy_, CURLINFO_HEADER_SIZE, &headers);
    const long long moved = static_cast<long long>(up) + static_cast<long long>(down) + headers;
    const auto now = SteadyClock::now();
    if (moved != moved_) {
        moved_ = moved;
        lastMove_ = now;
        return false;
    }
    return now - lastMove_ >= silence_;
}

bool CurlSession::step(std::chrono::milliseconds wait) {
    if (!running_) return false;
    int still = 0;
    api_->multi_perform(multi_, &still);
    int queued = 0;
    while (CURLMsg* m = api_->multi_info_read(multi_, &queued)) {
        if (m->msg == CURLMSG_DONE && m->easy_handle == easy_) {
            // Copied at once, since the message is no longer valid after the handle is removed.
            result_ = m->data.result;
            running_ = false;
        }
    }
    if (running_ && wait.count() > 0) {
        api_->multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
    if (running_ && silentTooLong()) {
        abort();
        // Set after abort, which puts its own result and text in these fields.
        result_ = CURLE_OPERATION_TIMEDOUT;
        detail_ = "no answer within " + std::to_string(silence_.count()) + " seconds";
        return false;
    }
    if (!running_) {
        // Taken out so that start can add the handle again for a next request.
        api_->multi_remove_handle(multi_, easy_);
        added_ = false;
        if (result_ != CURLE_OK)
            detail_ = errorBuffer_[0] ? errorBuffer_ : api_->easy_strerror(result_);
    }
    flushStatus();
    // Window events run at most every 10 ms while data flows.
    const auto now = SteadyClock::now();
    if (!running_ || now - lastPump_ >= std::chrono::milliseconds(10)) {
        ui().pumpEvents();
        lastPump_ = SteadyClock::now();
    }
    // Read after pumping, because a window event may have called abort.
    return running_;
}

CURLcode CurlSession::perform() {
    if (!start()) {
        result_ = CURLE_FAILED_INIT;
        if (valid()) detail_ = "the request could not start";
        return result_;
    }
    while (step(std::chrono::milliseconds(10))) {
    }
    return result_;
}

void CurlSession::abort() {
    // A finished transfer is no longer added, so a late call does not overwrite its result.
    if (!added_) return;
    api_->multi_remove_handle(multi_, easy_);
    added_ = false;
    running_ = false;
    result_ = CURLE_ABORTED_BY_CALLBACK;
    detail_ = "stopped";
    flushStatus();
}

long CurlSession::responseCode() const {
    long code = 0;
    if (!valid()) return code;
    api_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

void CurlSession::resume() {
    // Continues a transfer that a callback paused; libcurl may deliver held data before this call
    // returns.
    if (valid()) api_->easy_pause(easy_, CURLPAUSE_CONT);
}

void CurlSession::flushStatus() {
    if (pending_.empty()) return;
    std::vector<int> codes;
    // Swapped out first, so that the sink can cause new codes without disturbing the loop; with no
    // sink the codes are dropped.
    codes.swap(pending_);
    if (!sink_) return;
    for (int c : codes) sink_(c);
}

int CurlSession::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* p) {
    // Only the kind of event counts; the texts (which hold the login) are not kept.
    auto* self = static_cast<CurlSession*>(p);
    switch (type) {
        case CURLINFO_TEXT:
            // libcurl says this once it has an address, so the name lookup is reported as begun
            // and done together.
            if (startsWith(data, size, "  Trying ") || startsWith(data, size, "Trying ")) {
                self->queueStatus(INTERNET_STATUS_RESOLVING_NAME);
                self->queueStatus(INTERNET_STATUS_NAME_RESOLVED);
                self->queueStatus(INTERNET_STATUS_CONNECTING_TO_SERVER);
            } else if (startsWith(data, size, "Connected to ")) {
                self->queueStatus(INTERNET_STATUS_CONNECTED_TO_SERVER);
            }
            break;
        case CURLINFO_HEADER_OUT:
            self->queueStatus(INTERNET_STATUS_SENDING_REQUEST);
            self->queueStatus(INTERNET_STATUS_REQUEST_SENT);
            break;
        case CURLINFO_HEADER_IN:
            self->queueStatus(INTERNET_STATUS_RECEIVING_RESPONSE);
            self->queueStatus(INTERNET_STATUS_RESPONSE_RECEIVED);
            break;
        default:
            break;
    }
    return 0;
}

int CurlSession::onClose(void* p, curl_socket_t socket) {
    auto* self = static_cast<CurlSession*>(p);
    self->queueStatus(INTERNET_STATUS_CLOSING_CONNECTION);
    // With this callback set, libcurl leaves closing to it, so the socket must be closed here.
    const int rc = ::close(socket);
    self->queueStatus(INTERNET_STATUS_CONNECTION_CLOSED);
    return rc;
}

}  // namespace zorv::inet
