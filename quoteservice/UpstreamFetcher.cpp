#include "UpstreamFetcher.h"

#include "common/CurlStart.h"
#include "common/Errors.h"

#include <curl/curl.h>

#include <algorithm>

namespace {

constexpr long ConnectTimeoutMs = 5'000;
constexpr std::size_t LargestBody = 2 * 1024 * 1024;
// Waits for the network in steps no longer than this, so a stop is seen even if a wake-up were lost; idle,
// the thread wakes for new work alone.
constexpr int PollStepMs = 200;
constexpr int IdlePollMs = 5'000;
// Connections kept open for the next requests: every one the parallel requests opened, and some over.
constexpr long KeptConnections = 2 * UpstreamFetcher::MaxParallel;
constexpr const char* BrowserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36";

std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto& body = *static_cast<std::string*>(target);
    // curl delivers the body in pieces, already decompressed, so the limit applies to the unpacked
    // size. Exactly LargestBody bytes still fit.
    if (body.size() + size * count > LargestBody) {
        return 0; // curl fails the transfer with a write error
    }
    body.append(data, size * count);
    return size * count;
}

FetchResult::Outcome OutcomeOf(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return FetchResult::Outcome::Unreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return FetchResult::Outcome::TimedOut;
    default:
        return FetchResult::Outcome::Failed;
    }
}

FetchResult Stopped() {
    FetchResult result;
    result.outcome = FetchResult::Outcome::Aborted;
    result.error = "the request was stopped";
    return result;
}

} // namespace

// Owns one easy handle and the memory curl writes into: the body and the error text. It must
// therefore stay at one address while the transfer runs, which is why running_ holds pointers. The
// handle must be off the multi handle before this is destroyed.
struct UpstreamFetcher::Transfer {
    CURL* easy = nullptr;
    Done done;
    FetchResult result;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) {
            curl_easy_cleanup(easy);
        }
    }
};

UpstreamFetcher::UpstreamFetcher(std::string caBundle) : caBundle_(std::move(caBundle)) {
    if (const CURLcode initCode = StartLibcurl(); initCode != CURLE_OK) {
        throw FileError(std::string("libcurl cannot start: ") + curl_easy_strerror(initCode));
    }
    multi_ = curl_multi_init();
    share_ = curl_share_init();
    if (!multi_ || !share_) {
        curl_multi_cleanup(multi_);
        curl_share_cleanup(share_);
        throw FileError("libcurl cannot make a request");
    }
    // Only the fetch thread uses the share, so it needs no locks.
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, KeptConnections);
    thread_ = std::thread([this] { Run(); });
}

UpstreamFetcher::~UpstreamFetcher() {
    // The thread must have ended before the handles it uses are freed. As join waits for it, a
    // done callback must not destroy the fetcher.
    Abort();
    thread_.join();
    curl_multi_cleanup(multi_);
    curl_share_cleanup(share_);
}

std::optional<UpstreamFetcher::Ticket> UpstreamFetcher::Submit(const std::string& url, Done done) {
    Ticket ticket = 0;
    {
        std::lock_guard lock(mutex_);
        if (aborted_) {
            return std::nullopt;
        }
        // Counts up before use, so the first ticket is 1 and 0 is never handed out.
        ticket = ++lastTicket_;
        queued_.push_back({ticket, url, std::move(done)});
    }
    // curl_multi_wakeup may be called from any thread; it ends the poll in Run so the request need
    // not wait for the idle step.
    curl_multi_wakeup(multi_);
    return ticket;
}

bool UpstreamFetcher::Withdraw(Ticket ticket) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(queued_.begin(), queued_.end(),
                                    [ticket](const Request& request) { return request.ticket == ticket; });
    // Run takes requests off the queue under the same mutex, so a request is either withdrawn here
    // or started there, never both.
    if (found == queued_.end()) {
        return false;
    }
    queued_.erase(found);
    return true;
}

void UpstreamFetcher::Abort() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a concurrent Submit either queues before this and is ended by
        // Run, or sees the flag and refuses.
        aborted_ = true;
    }
    curl_multi_wakeup(multi_);
}

bool UpstreamFetcher::StartTransfer(Request request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->done = std::move(request.done);
    transfer->easy = curl_easy_init();
    CURL* easy = transfer->easy;
    if (!easy) {
        transfer->result.error = "libcurl cannot make a request";
        // A request that cannot start still gets its callback, with the default outcome Failed.
        transfer->done(std::move(transfer->result));
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for timeouts, which is not sound in a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A name lookup that hangs is bounded by the connect allowance, and its thread is never waited for.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(RequestTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // every encoding libcurl can undo
    curl_easy_setopt(easy, CURLOPT_USERAGENT, BrowserAgent);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &KeepBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->result.body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    if (!caBundle_.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle_.c_str());
    }
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        transfer->result.error = "libcurl cannot make a request";
        transfer->done(std::move(transfer->result));
        return false;
    }
    // Kept only once curl has accepted the handle, so everything in running_ is also on the multi
    // handle.
    running_.push_back(std::move(transfer));
    return true;
}

void UpstreamFetcher::FinishTransfer(void* handle, int resultCode) {
    CURL* easy = handle;
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [easy](const auto& transfer) { return transfer->easy == easy; });
    if (found == running_.end()) {
        return;
    }
    // Taken out of running_ and off the multi handle before the callback; the easy handle is freed
    // when this pointer goes out of scope, after done has returned.
    auto transfer = std::move(*found);
    running_.erase(found);
    curl_multi_remove_handle(multi_, easy);
    auto& result = transfer->result;
    const auto code = static_cast<CURLcode>(resultCode);
    // Any complete HTTP reply counts, whatever its status: a 404 or 503 is also a Reply, and the
    // caller must look at status.
    if (code == CURLE_OK) {
        result.outcome = FetchResult::Outcome::Reply;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
        curl_off_t retryAfter = 0;
        if (curl_easy_getinfo(easy, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0) {
            result.retryAfter = std::chrono::seconds(retryAfter);
        }
    } else {
        result.outcome = OutcomeOf(code);
        // curl does not fill the buffer for every failure, so the general text for the code stands
        // in. A partly received body is dropped.
        result.error = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(code);
        result.body.clear();
    }
    transfer->done(std::move(result));
}

void UpstreamFetcher::Run() {
    for (;;) {
        std::deque<Request> starting;
        {
            std::lock_guard lock(mutex_);
            if (aborted_) {
                break;
            }
            // Requests already picked count too: with 5 running, at most 3 more are taken. They
            // are started after the lock is released, since a failed start calls done, which may
            // call Submit.
            while (!queued_.empty() && running_.size() + starting.size() < MaxParallel) {
                starting.push_back(std::move(queued_.front()));
                queued_.pop_front();
            }
        }
        for (auto& request : starting) {
            StartTransfer(std::move(request));
        }
        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        int left = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE) {
                // The message is no longer valid once its handle is removed, so the handle and
                // code are passed by value.
                FinishTransfer(message->easy_handle, message->data.result);
            }
        }
        bool more = false;
        {
            std::lock_guard lock(mutex_);
            // Finished transfers may have freed places while requests wait; then the loop goes
            // round at once instead of polling.
            more = !queued_.empty() && running_.size() < MaxParallel;
        }
        if (!more) {
            curl_multi_poll(multi_, nullptr, 0, running_.empty() ? IdlePollMs : PollStepMs, nullptr);
        }
    }
    // Stopped: whatever runs or waits ends now, as stopped.
    while (!running_.empty()) {
        // No transfer is left without its callback. A callback that submits again here gets none,
        // as aborted_ is already set.
        auto transfer = std::move(running_.front());
        running_.pop_front();
        curl_multi_remove_handle(multi_, transfer->easy);
        transfer->done(Stopped());
    }
    std::deque<Request> waiting;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so the callbacks run without the mutex; the queue stays empty afterwards
        // because Submit now refuses.
        waiting.swap(queued_);
    }
    for (auto& request : waiting) {
        request.done(Stopped());
    }
}
