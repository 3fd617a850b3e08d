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
    // The first figures of a symbol's walk: made again from the seed whenever needed, so a walk keeps only
    // what moves.
    struct Start {
        std::int64_t previousClose = 0; // prices in cents
        std::int64_t open = 0;
    };
    // The standard minimal generator, in 32 bits: a walk is kept for every symbol ever asked, and a list
    // may hold 32,767.
    using Random = std::linear_congruential_engine<std::uint32_t, 48271, 0, 2147483647>;
    struct Walk {
        Random random;
        std::int64_t last = 0;
        std::int64_t high = 0;
        std::int64_t low = 0;
        std::int64_t volume = 0;
    };
    Start StartOf(const std::string& symbol, Random& random) const;

    std::uint64_t seed_;
    std::mutex mutex_;
    std::map<std::string, Walk> walks_;
};
