#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// Keeps the service off an endpoint that asked it to slow down (429 or 503): no upstream request for any
// code until the rest is over. The rest is what Retry-After asked for, else a minute, doubling while the
// endpoint keeps refusing, and never longer than a quarter of an hour. Thread-safe.
class UpstreamBreaker {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::chrono::seconds FirstRest{60};
    static constexpr std::chrono::seconds LongestRest{15 * 60};

    // An empty clock is the system's.
    explicit UpstreamBreaker(Clock clock = {});

    // The endpoint refused; reason says how, for the user.
    void Refused(std::chrono::seconds retryAfter, const std::string& reason);
    // The endpoint answered anything else.
    void Answered();
    // While open: when the next try is due and why the breaker opened.
    struct Open {
        std::chrono::system_clock::time_point until;
        std::string reason;
    };
    std::optional<Open> IsOpen() const;
    std::chrono::system_clock::time_point Now() const;

private:
    Clock clock_;
    mutable std::mutex mutex_;
    int refusals_ = 0;
    std::chrono::system_clock::time_point until_{};
    std::string reason_;
};

// The 503 body while the breaker is open: the plain sentence with the next try in local time (rounded up to
// the minute, so asking at that minute is never too early), then the details.
std::string BreakerReplyBody(std::chrono::system_clock::time_point until, const std::string& reason);
