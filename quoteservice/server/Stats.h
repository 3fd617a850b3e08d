#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

// Counts quote requests, so a test can see how many requests, and over how many connections, the client made.
class Stats {
public:
    void CountQuoteRequest(const std::string& method, const std::string& connection);
    void Reset();
    // "requests N", "heads N", "gets N", "connections N", one a line.
    std::string Text() const;

private:
    mutable std::mutex mutex_;
    std::int64_t heads_ = 0;
    std::int64_t gets_ = 0;
    std::set<std::string> connections_;
};
