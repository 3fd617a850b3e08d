#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// One finished (or failed) request to the upstream host.
struct FetchResult {
    enum class Outcome { Reply, Unreachable, TimedOut, Failed, Aborted };
    Outcome outcome = Outcome::Failed;
    long status = 0;
    std::string body;
    std::string error; // curl's own words when there is no reply
    // What the reply's Retry-After asked for; zero when it asked for nothing.
    std::chrono::seconds retryAfter{0};
};

// GETs from the upstream host with libcurl: the system's CA store (or the given bundle), the environment's
// proxy settings, compressed replies, 5 s to connect and 10 s in all. One thread of its own drives every
// request on one long-lived multi handle, at most MaxParallel at a time and the rest queued in order, so the
// requests share connections, name lookups and TLS sessions (libcurl shares none of them across threads).
// A name lookup that never answers is left behind, never waited for. A queued request can be withdrawn
// before it starts. Abort ends every request under way or queued at once, from any thread; later requests
// fail at once.
class UpstreamFetcher {
public:
    using Done = std::function<void(FetchResult)>;
    // Names one request; never reused.
    using Ticket = std::uint64_t;
    static constexpr std::size_t MaxParallel = 8;
    static constexpr std::chrono::milliseconds RequestTimeout{10'000};

    explicit UpstreamFetcher(std::string caBundle = {});
    ~UpstreamFetcher();
    UpstreamFetcher(const UpstreamFetcher&) = delete;
    UpstreamFetcher& operator=(const UpstreamFetcher&) = delete;

    // Queues a GET; done runs on the fetch thread once it ends. None, and done never runs, after Abort.
    std::optional<Ticket> Submit(const std::string& url, Done done);
    // Takes the request off the queue if it has not started: then true, nothing is sent and its done never
    // runs. False when it has started or ended.
    bool Withdraw(Ticket ticket);
    void Abort();

private:
    struct Request {
        Ticket ticket = 0;
        std::string url;
        Done done;
    };
    struct Transfer;
    void Run();
    bool StartTransfer(Request request);
    void FinishTransfer(void* easy, int code);

    std::string caBundle_;
    void* multi_ = nullptr;
    void* share_ = nullptr;
    std::mutex mutex_;
    bool aborted_ = false;
    Ticket lastTicket_ = 0;
    std::deque<Request> queued_;
    // Touched by the fetch thread alone.
    std::deque<std::unique_ptr<Transfer>> running_;
    std::thread thread_;
};
