/*
 * Tracks until when the endpoint must be left alone, and words the reply given meanwhile. Refused
 * sets the end of the rest and its reason, IsOpen reports them until that time passes, and
 * Answered ends the run of refusals. Methods that touch this state take the mutex.
 */
#include "UpstreamBreaker.h"

#include "quoteservice/PlainReasons.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

UpstreamBreaker::UpstreamBreaker(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = [] { return std::chrono::system_clock::now(); };
    }
}

std::chrono::system_clock::time_point UpstreamBreaker::Now() const {
    return clock_();
}

void UpstreamBreaker::Refused(std::chrono::seconds retryAfter, const std::string& reason) {
    std::lock_guard lock(mutex_);
    // Refusals of requests sent before the breaker opened say nothing new.
    if (clock_() < until_) {
        return;
    }
    // 60 s, 120 s, 240 s, ... while refusals follow one another; the shift stops well before it overflows.
    const std::chrono::seconds doubled = FirstRest * (1L << std::min(refusals_, 10));
    ++refusals_;
    const auto rest = std::min(retryAfter.count() > 0 ? retryAfter : doubled, LongestRest);
    until_ = clock_() + rest;
    reason_ = reason;
}

void UpstreamBreaker::Answered() {
    std::lock_guard lock(mutex_);
    // Only the doubling starts over; a rest under way still runs to its end.
    refusals_ = 0;
}

std::optional<UpstreamBreaker::Open> UpstreamBreaker::IsOpen() const {
    std::lock_guard lock(mutex_);
    if (clock_() >= until_) {
        return std::nullopt;
    }
    return Open{until_, reason_};
}

std::string BreakerReplyBody(std::chrono::system_clock::time_point until, const std::string& reason) {
    // Rounds up to whole minutes: 10:04:01 is shown as 10:05.
    const auto seconds = std::chrono::ceil<std::chrono::minutes>(until.time_since_epoch());
    const std::time_t when = std::chrono::duration_cast<std::chrono::seconds>(seconds).count();
    std::tm local{};
    localtime_r(&when, &local);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", local.tm_hour, local.tm_min);
    return ReasonLine(NextTrySentence(clock), reason) + "\r\n";
}
