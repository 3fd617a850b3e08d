#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

// Made-up prices: every symbol follows its own random walk, seeded from the server's seed and the symbol, so
// a run with the same seed and the same requests gives the same prices.
class QuoteBook {
public:
    explicit QuoteBook(std::uint64_t seed) : seed_(seed) {}

    // Moves the symbol's price one step and returns its quote line, CR LF included. Thread-safe.
    std::string NextLine(const std::string& symbol, std::time_t now);

private:
    struct Walk {
        std::mt19937_64 random;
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

// "12.34" from 1234 cents.
std::string PriceText(std::int64_t cents);
// "+0.12", "-0.05", "+0.00": the sign is always written.
std::string ChangeText(std::int64_t cents);
// "6/5/2006" and "4:10pm" in UTC.
std::string QuoteDateText(std::time_t when);
std::string QuoteTimeText(std::time_t when);
