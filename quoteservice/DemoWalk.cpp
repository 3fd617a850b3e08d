#include "DemoWalk.h"

#include "core/QuoteLine.h"

#include <algorithm>

namespace {

// FNV-1a: stable across runs and platforms, unlike std::hash.
std::uint64_t Fingerprint(std::uint64_t seed, const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ull ^ seed;
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

LineFigure Cents(std::int64_t cents) {
    return {cents, 2};
}

} // namespace

DemoWalk::Start DemoWalk::StartOf(const std::string& symbol, Random& random) const {
    // Seeded as the generator of the whole 64-bit fingerprint would be: by its remainder.
    random.seed(Random::result_type(Fingerprint(seed_, symbol) % Random::modulus));
    Start start;
    start.previousClose = 100 + static_cast<std::int64_t>(random() % 9900);
    start.open =
        std::max<std::int64_t>(1, start.previousClose + static_cast<std::int64_t>(random() % 41) - 20);
    return start;
}

std::string DemoWalk::NextLine(const std::string& symbol, std::time_t now) {
    std::lock_guard lock(mutex_);
    Random first;
    const Start start = StartOf(symbol, first);
    auto found = walks_.find(symbol);
    if (found == walks_.end()) {
        Walk walk{first, start.open, start.open, start.open, 0};
        found = walks_.emplace(symbol, walk).first;
    }
    auto& walk = found->second;
    // A step of up to 2 % either way, never below one cent.
    const auto permille = static_cast<std::int64_t>(walk.random() % 41) - 20;
    walk.last = std::max<std::int64_t>(1, walk.last + walk.last * permille / 1000);
    walk.high = std::max(walk.high, walk.last);
    walk.low = std::min(walk.low, walk.last);
    walk.volume += 100 + static_cast<std::int64_t>(walk.random() % 5000);

    QuoteLineFigures figures;
    figures.code = symbol;
    figures.last = Cents(walk.last);
    figures.change = Cents(walk.last - start.previousClose);
    figures.open = Cents(start.open);
    figures.high = Cents(walk.high);
    figures.low = Cents(walk.low);
    figures.volume = walk.volume;
    // The walk keeps UTC as its exchange clock.
    figures.lastTrade = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    return QuoteLine(figures);
}
