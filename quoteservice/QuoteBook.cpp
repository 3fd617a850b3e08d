/*
 * Produces made-up quote lines in CSV form from a random walk kept per symbol. The first request
 * for a symbol seeds its walk and fixes the previous close and the open; each request, the first
 * included, then moves the price once, updates high, low and volume, and formats the result. Money
 * stays in whole cents until it is written as text. The time passed in only fills the date and
 * time fields and has no influence on the prices.
 */
#include "QuoteBook.h"

#include <algorithm>
#include <cstdio>

namespace {

// FNV-1a: stable across runs and platforms, unlike std::hash.
std::uint64_t Fingerprint(std::uint64_t seed, const std::string& text) {
    // The seed alters the starting value, so one symbol walks differently under another seed.
    std::uint64_t hash = 0xcbf29ce484222325ull ^ seed;
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

std::tm UtcTime(std::time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    return parts;
}

// "12.34" from 1234 cents.
std::string PriceText(std::int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
}

// "+0.12", "-0.05", "+0.00": the sign is always written.
std::string ChangeText(std::int64_t cents) {
    // PriceText gets the magnitude, since a negative remainder would print its own minus sign: -5
    // must give "-0.05", not "-0.-5".
    return (cents < 0 ? "-" : "+") + PriceText(cents < 0 ? -cents : cents);
}

// "6/5/2006" and "4:10pm" in UTC.
std::string QuoteDateText(std::time_t when) {
    const auto parts = UtcTime(when);
    return std::to_string(parts.tm_mon + 1) + "/" + std::to_string(parts.tm_mday) + "/" +
           std::to_string(parts.tm_year + 1900);
}

std::string QuoteTimeText(std::time_t when) {
    const auto parts = UtcTime(when);
    // Hours 0 and 12 both read 12: 00:05 gives "12:05am" and 16:10 gives "4:10pm".
    const int hour = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d%s", hour, parts.tm_min, parts.tm_hour < 12 ? "am" : "pm");
    return text;
}

} // namespace

QuoteBook::Walk QuoteBook::Start(const std::string& symbol) const {
    Walk walk;
    walk.random.seed(Fingerprint(seed_, symbol));
    // The order of the draws is part of the result: adding or moving one changes the prices a
    // given seed produces. The close falls between 100 and 9999 cents.
    walk.previousClose = 100 + static_cast<std::int64_t>(walk.random() % 9900);
    walk.open =
        std::max<std::int64_t>(1, walk.previousClose + static_cast<std::int64_t>(walk.random() % 41) - 20);
    walk.last = walk.high = walk.low = walk.open;
    return walk;
}

std::string QuoteBook::NextLine(const std::string& symbol, std::time_t now) {
    std::lock_guard lock(mutex_);
    auto found = walks_.find(symbol);
    if (found == walks_.end()) {
        found = walks_.emplace(symbol, Start(symbol)).first;
    }
    auto& walk = found->second;
    // A step of up to 2 % either way, never below one cent.
    const auto permille = static_cast<std::int64_t>(walk.random() % 41) - 20;
    // Integer division drops the fraction towards zero: 1234 cents at -15 permille moves by -18 to
    // 1216.
    walk.last = std::max<std::int64_t>(1, walk.last + walk.last * permille / 1000);
    walk.high = std::max(walk.high, walk.last);
    walk.low = std::min(walk.low, walk.last);
    walk.volume += 100 + static_cast<std::int64_t>(walk.random() % 5000);

    return "\"" + symbol + "\"," + PriceText(walk.last) + ",\"" + QuoteDateText(now) + "\",\"" +
           QuoteTimeText(now) + "\"," + ChangeText(walk.last - walk.previousClose) + "," +
           PriceText(walk.open) + "," + PriceText(walk.high) + "," + PriceText(walk.low) + "," +
           std::to_string(walk.volume) + "\r\n";
}
