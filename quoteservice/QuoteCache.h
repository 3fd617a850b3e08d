#pragma once

#include "quoteservice/QuoteSource.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// Answers kept per code for a short while, so a HEAD and its GET carry the same bytes and a code on several
// rows costs one upstream request. Holds at most `capacity` codes; the oldest goes first. Thread-safe.
class QuoteCache {
public:
    using Clock = std::chrono::steady_clock;

    QuoteCache(Clock::duration lifetime, std::size_t capacity) : lifetime_(lifetime), capacity_(capacity) {}

    std::optional<SourceAnswer> Find(const std::string& code, Clock::time_point now);
    void Keep(const std::string& code, const SourceAnswer& answer, Clock::time_point now);

private:
    struct Entry {
        SourceAnswer answer;
        Clock::time_point stored;
    };
    void DropExpired(Clock::time_point now);

    Clock::duration lifetime_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};
