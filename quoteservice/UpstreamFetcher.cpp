#include "UpstreamFetcher.h"

#include "common/Errors.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

constexpr long ConnectTimeoutMs = 5'000;
constexpr long RequestTimeoutMs = 10'000;
constexpr std::size_t LargestBody = 2 * 1024 * 1024;
// Waits for the network in steps no longer than this, so a stop is seen even if a wake-up were lost.
constexpr int PollStepMs = 200;
constexpr const char* BrowserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36";

std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto& body = *static_cast<std::string*>(target);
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

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

} // namespace

UpstreamFetcher::UpstreamFetcher(std::string caBundle) : caBundle_(std::move(caBundle)) {
    static std::once_flag initialised;
    static CURLcode initCode = CURLE_OK;
    std::call_once(initialised, [] { initCode = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initCode != CURLE_OK) {
        throw FileError(std::string("libcurl cannot start: ") + curl_easy_strerror(initCode));
    }
}

FetchResult UpstreamFetcher::Fetch(const std::string& url) {
    FetchResult result;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        result.error = "libcurl cannot make a request";
        return result;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, RequestTimeoutMs);
    curl_easy_setopt(easy.get(), CURLOPT_ACCEPT_ENCODING, ""); // every encoding libcurl can undo
    curl_easy_setopt(easy.get(), CURLOPT_USERAGENT, BrowserAgent);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &KeepBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, errorText);
    if (!caBundle_.empty()) {
        curl_easy_setopt(easy.get(), CURLOPT_CAINFO, caBundle_.c_str());
    }
    curl_multi_add_handle(multi.get(), easy.get());
    {
        std::lock_guard lock(mutex_);
        running_.insert(multi.get());
    }

    CURLcode code = CURLE_OK;
    bool done = false;
    while (!done && !aborted_) {
        int stillRunning = 0;
        if (curl_multi_perform(multi.get(), &stillRunning) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        }
        if (!done) {
            curl_multi_poll(multi.get(), nullptr, 0, PollStepMs, nullptr);
        }
    }
    {
        std::lock_guard lock(mutex_);
        running_.erase(multi.get());
    }
    curl_multi_remove_handle(multi.get(), easy.get());

    if (!done) {
        result.outcome = FetchResult::Outcome::Aborted;
        result.error = "the request was stopped";
    } else if (code == CURLE_OK) {
        result.outcome = FetchResult::Outcome::Reply;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
    } else {
        result.outcome = OutcomeOf(code);
        result.error = errorText[0] ? errorText : curl_easy_strerror(code);
        result.body.clear();
    }
    return result;
}

void UpstreamFetcher::Abort() {
    aborted_ = true;
    std::lock_guard lock(mutex_);
    for (void* multi : running_) {
        curl_multi_wakeup(static_cast<CURLM*>(multi));
    }
}
