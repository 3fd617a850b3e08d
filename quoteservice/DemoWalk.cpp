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

DemoWalk::Walk DemoWalk::Start(const std::string& symbol) const {
    Walk walk;
    walk.random.seed(Fingerprint(seed_, symbol));
    walk.previousClose = 100 + static_cast<std::int64_t>(walk.random() % 9900);
    walk.open =
        std::max<std::int64_t>(1, walk.previousClose + static_cast<std::int64_t>(walk.random() % 41) - 20);
    walk.last = walk.high = walk.low = walk.open;
    return walk;
}

std::string DemoWalk::NextLine(const std::string& symbol, std::time_t now) {
    std::lock_guard lock(mutex_);
    auto found = walks_.find(symbol);
    if (found == walks_.end()) {
        found = walks_.emplace(symbol, Start(symbol)).first;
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
    figures.change = Cents(walk.last - walk.previousClose);
    figures.open = Cents(walk.open);
    figures.high = Cents(walk.high);
    figures.low = Cents(walk.low);
    figures.volume = walk.volume;
    // The walk keeps UTC as its exchange clock.
    figures.lastTrade = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    return QuoteLine(figures);
}
