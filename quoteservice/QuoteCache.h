#pragma once

#include "quoteservice/QuoteSource.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// Answers kept per key for a while: a quote, so a HEAD and its GET carry the same bytes and a code on several
// rows costs one upstream request; a search, so a text typed again costs none. Holds at most `capacity`
// answers; the oldest goes first. Thread-safe.
template <typename Answer> class KeptAnswers {
public:
    using Clock = std::chrono::steady_clock;

    KeptAnswers(Clock::duration lifetime, std::size_t capacity) : lifetime_(lifetime), capacity_(capacity) {}

    std::optional<Answer> Find(const std::string& key, Clock::time_point now) {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(key);
        if (found == entries_.end() || now - found->second.stored >= lifetime_) {
            return std::nullopt;
        }
        return found->second.answer;
    }

    void Keep(const std::string& key, const Answer& answer, Clock::time_point now) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.stored >= lifetime_; });
        if (!entries_.contains(key) && entries_.size() >= capacity_) {
            const auto oldest =
                std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
                    return a.second.stored < b.second.stored;
                });
            entries_.erase(oldest);
        }
        entries_.insert_or_assign(key, Entry{answer, now});
    }

private:
    struct Entry {
        Answer answer;
        Clock::time_point stored;
    };

    Clock::duration lifetime_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

using QuoteCache = KeptAnswers<SourceAnswer>;
