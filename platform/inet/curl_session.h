#pragma once
// One libcurl easy handle driven through a multi handle of its own, so that a
// connection stays open between calls and every wait lets window events run.
// Holds what FTP and HTTP share: the TLS policy and time-out of a settings
// section, the status codes synthesised from libcurl's callbacks, and the
// error numbers of failed calls.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/curl_api.h"

namespace zorv::inet {

/// How a settings section ([Ftp], [Http]) asks for TLS.
struct TlsPolicy {
    bool allowPlain = false;  ///< a server without TLS may be used in the clear
    std::string caFile;       ///< extra trusted certificates (UTF-8 path), "" for none
    /// `AllowPlain` and `CaFile` of the section.
    static TlsPolicy fromSettings(std::string_view section);
};

/// `Timeout` of the section in seconds of silence (30 when absent or not a positive number).
std::chrono::seconds timeoutFromSettings(std::string_view section);

class CurlSession {
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    /// Whether libcurl was loaded and gave the handles (else detail() says why).
    bool valid() const { return easy_ && multi_; }
    CURL* easy() const { return easy_; }
    /// libcurl's functions; call only when valid().
    const net::CurlApi& curl() const { return *api_; }

    /// Certificate and host checks always; the extra trust of the policy.
    void applyTls(const TlsPolicy& policy);
    /// Bounds connecting, every answer and every stall of a transfer.
    void applyTimeout(std::chrono::seconds silence);
    /// Ends a request when no byte moved either way for `silence` (libcurl's
    /// own stall check counts a body just sent as traffic for seconds more);
    /// zero: no such watch.  Not for requests that pause.
    void endAfterSilence(std::chrono::seconds silence) { silence_ = silence; }

    /// Receives the status codes of the running call (delivered between libcurl's steps).
    void setStatusSink(std::function<void(int)> sink) { sink_ = std::move(sink); }

    /// Starts the request set up on the easy handle; false when it could not start.
    bool start();
    /// Whether a started request is still running.
    bool running() const { return running_; }
    /// Lets libcurl work once, waiting at most `wait` for the sockets, then lets
    /// window events run; returns true while the request runs.
    bool step(std::chrono::milliseconds wait);
    /// Runs a whole request: start, steps until done, and its result.
    CURLcode perform();
    /// Ends a running request at once (its connection is closed).
    void abort();
    /// The result of the last finished request.
    CURLcode result() const { return result_; }
    /// libcurl's text for the last failure (never holds a password).
    const std::string& detail() const { return detail_; }
    /// The last reply code of the server.
    long responseCode() const;
    /// Resumes a request that a callback paused.
    void resume();

    /// Queues a status code (also from inside libcurl's callbacks).
    void queueStatus(int code) { pending_.push_back(code); }
    /// Hands queued status codes to the sink.
    void flushStatus();

private:
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    static int onClose(void* self, curl_socket_t socket);
    bool silentTooLong();

    const net::CurlApi* api_ = nullptr;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    bool running_ = false;
    bool added_ = false;
    CURLcode result_ = CURLE_OK;
    std::string detail_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::function<void(int)> sink_;
    std::vector<int> pending_;
    std::chrono::steady_clock::time_point lastPump_{};
    std::chrono::seconds silence_{0};
    std::chrono::steady_clock::time_point lastMove_{};
    long long moved_ = -1;
    std::string caFile_;
};

}  // namespace zorv::inet
