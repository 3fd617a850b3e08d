#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>

// One finished (or failed) request to the upstream host.
struct FetchResult {
    enum class Outcome { Reply, Unreachable, TimedOut, Failed, Aborted };
    Outcome outcome = Outcome::Failed;
    long status = 0;
    std::string body;
    std::string error; // curl's own words when there is no reply
};

// GETs from the upstream host with libcurl on the calling thread: the system's CA store (or the given
// bundle), the environment's proxy settings, compressed replies, 5 s to connect and 10 s in all. Abort ends
// every request under way at once, from any thread.
class UpstreamFetcher {
public:
    explicit UpstreamFetcher(std::string caBundle = {});
    UpstreamFetcher(const UpstreamFetcher&) = delete;
    UpstreamFetcher& operator=(const UpstreamFetcher&) = delete;

    FetchResult Fetch(const std::string& url);
    void Abort();

private:
    std::string caBundle_;
    std::atomic<bool> aborted_{false};
    std::mutex mutex_;
    std::set<void*> running_; // the multi handles of the requests under way
};
