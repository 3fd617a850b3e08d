#pragma once

#include "downloader/InternetLayer.h"

#include <QByteArray>
#include <QList>
#include <chrono>
#include <cstdint>
#include <curl/curl.h>
#include <optional>

// How a session reaches the network; every request made through it uses the same settings.
struct SessionSettings {
    std::optional<QByteArray> agent;
    std::int32_t accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    std::optional<QByteArray> proxy;
    std::optional<QByteArray> proxyBypass;
    // Allowances set on the session; none leaves the layer's own.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> stallTimeout;
};

// What one HTTP exchange asks for.
struct TransferRequest {
    QByteArray url;
    QByteArray verb = "GET";
    bool http10 = false;
    QList<QByteArray> headers;
    std::optional<QByteArray> userName;
    std::optional<QByteArray> password;
    std::optional<std::int64_t> rangeFrom;
};

// One HTTP exchange on a curl easy handle. The callbacks only record: they collect the response headers
// and buffer the body, pausing the transfer while the buffer is full so memory does not grow with the body.
// CurlDriver runs it; the owner reads what it recorded.
class CurlTransfer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr qsizetype BufferLimit = 64 * 1024;

    CurlTransfer(const SessionSettings& session, const TransferRequest& request,
                 std::chrono::milliseconds connectTimeout);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* easy() const { return easy_; }
    bool configured() const { return configured_; }

    // The final response's status line and header lines, each ended by CR LF.
    const QByteArray& rawHeaders() const { return rawHeaders_; }
    bool headersComplete() const { return headersComplete_; }
    int status() const { return status_; }

    qsizetype buffered() const { return body_.size(); }
    // Moves up to max bytes of the body into out, and lets a paused transfer go on once there is room.
    qsizetype take(char* out, qsizetype max);

    bool ended() const { return ended_; }
    bool succeeded() const { return ended_ && result_ == CURLE_OK; }
    CURLcode result() const { return result_; }
    // Ends the transfer with the result; text, when given, says why in place of curl's own words.
    void finish(CURLcode result, const QByteArray& text = {});
    // Why the transfer failed: curl's error buffer, or the text of the result.
    QByteArray errorText() const;
    // Where a 301, 302, 307 or 308 answer points, made absolute; none for any other answer.
    std::optional<QByteArray> redirectTarget() const;
    Clock::time_point started() const { return started_; }

    // Closing its handle makes every call still waiting on it fail.
    bool closed() const { return closed_; }
    void markClosed() { closed_ = true; }

    // True when nothing has arrived for longer than the stall allowance (a paused transfer is not stalled).
    bool stalled(Clock::time_point now, std::chrono::milliseconds stall) const;

    bool inMulti = false;

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    bool configure(const SessionSettings& session, const TransferRequest& request,
                   std::chrono::milliseconds connectTimeout);

    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    QByteArray rangeText_;
    bool configured_ = false;
    QByteArray rawHeaders_;
    bool headersComplete_ = false;
    int status_ = 0;
    QByteArray body_;
    bool paused_ = false;
    bool ended_ = false;
    CURLcode result_ = CURLE_OK;
    bool closed_ = false;
    Clock::time_point lastActivity_;
    Clock::time_point started_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    QByteArray errorText_;
};
