#include "CurlTransfer.h"

#include "downloader/CurlDriver.h"

#include <algorithm>
#include <cstring>

namespace {

bool isStatusLine(QByteArrayView line) {
    return line.startsWith("HTTP/");
}

int statusCodeOf(QByteArrayView statusLine) {
    const qsizetype blank = statusLine.indexOf(' ');
    if (blank < 0) {
        return 0;
    }
    bool ok = false;
    const QByteArrayView rest = statusLine.sliced(blank + 1);
    const int code = rest.first(std::min<qsizetype>(3, rest.size())).toInt(&ok);
    return ok ? code : 0;
}

} // namespace

CurlTransfer::CurlTransfer(const SessionSettings& session, const TransferRequest& request,
                           std::chrono::milliseconds connectTimeout) {
    // A request has until the connect allowance is spent before the stall clock starts.
    started_ = Clock::now();
    lastActivity_ = started_ + connectTimeout;
    easy_ = CurlDriver::instance().takeEasy();
    configured_ = easy_ && configure(session, request, connectTimeout);
}

CurlTransfer::~CurlTransfer() {
    if (easy_) {
        CurlDriver& driver = CurlDriver::instance();
        driver.stop(*this);
        driver.giveBack(easy_);
    }
    curl_slist_free_all(headerList_);
}

bool CurlTransfer::configure(const SessionSettings& session, const TransferRequest& request,
                             std::chrono::milliseconds connectTimeout) {
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK;
    };
    set(CURLOPT_PRIVATE, static_cast<void*>(this));
    set(CURLOPT_ERRORBUFFER, errorBuffer_);
    set(CURLOPT_URL, request.url.constData());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    // A name lookup that hangs is bounded by the connect allowance, and its thread is never waited for, so a
    // cancel or Close never hangs on it.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    // Bytes are handed over exactly as the server sent them.
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));

    if (session.agent) {
        set(CURLOPT_USERAGENT, session.agent->constData());
    }
    if (session.accessType == INTERNET_OPEN_TYPE_DIRECT) {
        // An empty proxy text makes curl ignore the proxy environment variables too.
        set(CURLOPT_PROXY, "");
    } else if (session.accessType == INTERNET_OPEN_TYPE_PROXY && session.proxy) {
        set(CURLOPT_PROXY, session.proxy->constData());
        if (session.proxyBypass) {
            set(CURLOPT_NOPROXY, session.proxyBypass->constData());
        }
    }

    if (request.verb == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else if (request.verb != "GET") {
        set(CURLOPT_CUSTOMREQUEST, request.verb.constData());
    }
    set(CURLOPT_HTTP_VERSION, request.http10 ? long(CURL_HTTP_VERSION_1_0) : long(CURL_HTTP_VERSION_1_1));
    if (request.userName) {
        set(CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        set(CURLOPT_USERNAME, request.userName->constData());
        set(CURLOPT_PASSWORD, request.password ? request.password->constData() : "");
    }
    if (request.rangeFrom) {
        rangeText_ = QByteArray::number(*request.rangeFrom) + '-';
        set(CURLOPT_RANGE, rangeText_.constData());
    }
    for (const QByteArray& header : request.headers) {
        headerList_ = curl_slist_append(headerList_, header.constData());
    }
    if (headerList_) {
        set(CURLOPT_HTTPHEADER, headerList_);
    }
    return ok;
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    const size_t length = size * count;
    QByteArrayView line(data, qsizetype(length));
    t->lastActivity_ = Clock::now();
    if (isStatusLine(line)) {
        // A new response (after an interim one) replaces what came before.
        t->rawHeaders_.clear();
        t->status_ = statusCodeOf(line);
    }
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    if (line.isEmpty()) {
        if (t->status_ >= 200 || t->status_ == 0) {
            t->headersComplete_ = true;
        }
        return length;
    }
    t->rawHeaders_.append(line).append("\r\n");
    return length;
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    const size_t length = size * count;
    // The size is checked before appending, so the last chunk accepted may carry the buffer past
    // BufferLimit. Curl keeps a refused chunk and delivers it again after the pause, so no bytes
    // are lost.
    if (t->body_.size() >= BufferLimit) {
        t->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    t->body_.append(data, qsizetype(length));
    t->lastActivity_ = Clock::now();
    return length;
}

qsizetype CurlTransfer::take(char* out, qsizetype max) {
    const qsizetype n = std::min(max, body_.size());
    if (n > 0) {
        std::memcpy(out, body_.constData(), size_t(n));
        body_.remove(0, n);
    }
    if (paused_ && body_.size() < BufferLimit && inMulti) {
        // Cleared before curl_easy_pause, which may call onBody at once and set it again.
        // Restarting the clock keeps the paused time from counting as silence.
        paused_ = false;
        lastActivity_ = Clock::now();
        curl_easy_pause(easy_, CURLPAUSE_CONT);
    }
    return n;
}

void CurlTransfer::finish(CURLcode result, const QByteArray& text) {
    if (ended_) {
        return;
    }
    ended_ = true;
    result_ = result;
    errorText_ = text;
    paused_ = false;
}

QByteArray CurlTransfer::errorText() const {
    if (!errorText_.isEmpty()) {
        return errorText_;
    }
    if (errorBuffer_[0]) {
        return QByteArray(errorBuffer_, qsizetype(qstrnlen(errorBuffer_, sizeof errorBuffer_)));
    }
    return curl_easy_strerror(result_);
}

std::optional<QByteArray> CurlTransfer::redirectTarget() const {
    if (status_ != 301 && status_ != 302 && status_ != 307 && status_ != 308) {
        return std::nullopt;
    }
    const char* target = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target) {
        return std::nullopt;
    }
    return QByteArray(target);
}

bool CurlTransfer::stalled(Clock::time_point now, std::chrono::milliseconds stall) const {
    return !paused_ && !ended_ && now > lastActivity_ + stall;
}
