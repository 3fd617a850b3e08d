#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <string>

// Made-up prices: every symbol follows its own random walk, seeded from the server's seed and the symbol, so
// a run with the same seed and the same requests gives the same prices.
class DemoWalk {
public:
    explicit DemoWalk(std::uint64_t seed) : seed_(seed) {}

    // Moves the symbol's price one step and returns its quote line, CR LF included. Thread-safe.
    std::string NextLine(const std::string& symbol, std::time_t now);

private:
    struct Walk {
        // A small generator: a walk is kept for every symbol ever asked, and a list may hold 32,767.
        std::minstd_rand random;
        std::int64_t previousClose = 0; // prices in cents
        std::int64_t open = 0;
        std::int64_t last = 0;
        std::int64_t high = 0;
        std::int64_t low = 0;
        std::int64_t volume = 0;
    };
    Walk Start(const std::string& symbol) const;

    std::uint64_t seed_;
    std::mutex mutex_;
    std::map<std::string, Walk> walks_;
};
