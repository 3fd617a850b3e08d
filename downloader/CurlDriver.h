#pragma once

#include "downloader/CurlTransfer.h"

#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <optional>
#include <vector>

// The one curl multi handle of the process. Its connection cache outlives every session, so a HEAD and the
// GET after it, or the quotes of a whole refresh, share a connection where the server allows it.
class CurlDriver {
public:
    static CurlDriver& instance();

    bool start(CurlTransfer& transfer);
    void stop(CurlTransfer& transfer);

    // An easy handle with every option at its default, or null: one that an ended transfer gave back when
    // there is one, so that a refresh does not make and free two of them for every row.
    CURL* takeEasy();
    // Takes back the handle of a transfer that is over and out of the multi handle.
    void giveBack(CURL* easy);

    // Runs every transfer until ready() holds, or the transfer ends, is closed or stalls (then it fails).
    // Between polls it pumps window messages, never from inside a curl callback, so whatever runs there may
    // start transfers of its own or close this one. Returns ready().
    bool waitUntil(CurlTransfer& transfer, const std::function<bool()>& ready,
                   std::chrono::milliseconds stall);

private:
    CurlDriver();
    ~CurlDriver();
    void perform();
    // One round of work on every transfer; the outcome of the wait once this transfer has one.
    std::optional<bool> step(CurlTransfer& transfer, const std::function<bool()>& ready,
                             std::chrono::milliseconds stall);

    CURLM* multi_ = nullptr;
    // Requests run inside one another's pumps, so a few handles may be in use at once.
    static constexpr std::size_t KeptEasyHandles = 4;
    std::vector<CURL*> idle_;
};
