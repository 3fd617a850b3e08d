/*
 * Tallies quote requests by method and remembers the distinct connections. Every method holds the
 * one mutex throughout, so a report never shows a half-done reset.
 */
#include "Stats.h"

void Stats::CountQuoteRequest(const std::string& method, const std::string& connection) {
    std::lock_guard lock(mutex_);
    if (method == "HEAD") {
        ++heads_;
    } else {
        // Whatever is not HEAD counts here.
        ++gets_;
    }
    connections_.insert(connection);
}

void Stats::Reset() {
    std::lock_guard lock(mutex_);
    heads_ = gets_ = 0;
    connections_.clear();
}

std::string Stats::Text() const {
    std::lock_guard lock(mutex_);
    return "requests " + std::to_string(heads_ + gets_) + "\nheads " + std::to_string(heads_) + "\ngets " +
           std::to_string(gets_) + "\nconnections " + std::to_string(connections_.size()) + "\n";
}
