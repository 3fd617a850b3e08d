#include "CurlDriver.h"

#include "common/CurlStart.h"
#include "downloader/Pump.h"

namespace {

// Short enough that the window never waits long for its messages.
constexpr int PollMilliseconds = 5;

} // namespace

CurlDriver& CurlDriver::instance() {
    static CurlDriver driver;
    return driver;
}

CurlDriver::CurlDriver() {
    StartLibcurl();
    multi_ = curl_multi_init();
}

CurlDriver::~CurlDriver() {
    for (CURL* easy : idle_) {
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi_);
}

bool CurlDriver::start(CurlTransfer& transfer) {
    if (!multi_ || !transfer.configured() || transfer.inMulti) {
        return false;
    }
    if (curl_multi_add_handle(multi_, transfer.easy()) != CURLM_OK) {
        return false;
    }
    transfer.inMulti = true;
    return true;
}

void CurlDriver::stop(CurlTransfer& transfer) {
    if (!transfer.inMulti) {
        return;
    }
    curl_multi_remove_handle(multi_, transfer.easy());
    transfer.inMulti = false;
}

CURL* CurlDriver::takeEasy() {
    if (idle_.empty()) {
        return curl_easy_init();
    }
    CURL* easy = idle_.back();
    idle_.pop_back();
    return easy;
}

void CurlDriver::giveBack(CURL* easy) {
    if (idle_.size() >= KeptEasyHandles) {
        curl_easy_cleanup(easy);
        return;
    }
    curl_easy_reset(easy);
    idle_.push_back(easy);
}

void CurlDriver::perform() {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        const CURLcode result = message->data.result;
        void* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* transfer = static_cast<CurlTransfer*>(owner);
        stop(*transfer);
        transfer->finish(result);
    }
}

bool CurlDriver::waitUntil(CurlTransfer& transfer, const std::function<bool()>& ready,
                           std::chrono::milliseconds stall) {
    // What came in with an earlier turn of the transfers (a body with its headers) needs no turn of its own.
    if (!transfer.closed() && ready()) {
        return true;
    }
    for (;;) {
        if (const auto outcome = step(transfer, ready, stall)) {
            return *outcome;
        }
        curl_multi_poll(multi_, nullptr, 0, PollMilliseconds, nullptr);
        // What the poll woke for is taken in before the pump, so an answer is not held up behind the
        // window's messages; the pump still comes once between any two polls.
        if (const auto outcome = step(transfer, ready, stall)) {
            return *outcome;
        }
        PumpMessages();
    }
}

std::optional<bool> CurlDriver::step(CurlTransfer& transfer, const std::function<bool()>& ready,
                                     std::chrono::milliseconds stall) {
    perform();
    if (transfer.closed()) {
        return false;
    }
    if (ready()) {
        return true;
    }
    if (transfer.ended()) {
        return false;
    }
    if (transfer.stalled(CurlTransfer::Clock::now(), stall)) {
        stop(transfer);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(CurlTransfer::Clock::now() -
                                                                                  transfer.started());
        transfer.finish(CURLE_OPERATION_TIMEDOUT, "Operation timed out after " +
                                                      QByteArray::number(qint64(waited.count())) +
                                                      " milliseconds with no answer");
        return false;
    }
    return std::nullopt;
}
