/*
 * Keeps source answers by code for a limited time and up to a limited number, with one mutex over
 * the map.
 */
#include "QuoteCache.h"

#include <algorithm>

std::optional<SourceAnswer> QuoteCache::Find(const std::string& code, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(code);
    // An answer counts as expired as soon as its age equals the lifetime.
    if (found == entries_.end() || now - found->second.stored >= lifetime_) {
        return std::nullopt;
    }
    return found->second.answer;
}

void QuoteCache::Keep(const std::string& code, const SourceAnswer& answer, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    DropExpired(now);
    // Replacing a code already held needs no room, so nothing is evicted for it.
    if (!entries_.contains(code) && entries_.size() >= capacity_) {
        const auto oldest =
            std::min_element(entries_.begin(), entries_.end(),
                             [](const auto& a, const auto& b) { return a.second.stored < b.second.stored; });
        entries_.erase(oldest);
    }
    entries_.insert_or_assign(code, Entry{answer, now});
}

// Takes no lock itself: the caller must already hold mutex_.
void QuoteCache::DropExpired(Clock::time_point now) {
    std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.stored >= lifetime_; });
}
