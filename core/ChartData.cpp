/*
 * Holds the fixed facts of each chart range in one table and answers lookups from it, by range or
 * by the endpoint's word. Bar spans are not in the table; they are worked out from the word
 * itself.
 */
#include "ChartData.h"

#include <QRegularExpression>

#include <array>

namespace {

struct RangeFacts {
    ChartRangeAsk ask;
    std::chrono::seconds keep;
};

using namespace std::chrono_literals;

// Rows stand in the order of ChartRange, whose value is the index here and is made from the index
// in ChartRangeFromWord; reorder both together.
constexpr std::array<RangeFacts, ChartRangeCount> Ranges{{
    {{"1d", "5m", true}, 60s},
    {{"5d", "15m", false}, 5min},
    {{"1mo", "1h", false}, 30min},
    {{"6mo", "1d", false}, 1h},
    {{"ytd", "1d", false}, 1h},
    {{"1y", "1d", false}, 1h},
    {{"5y", "1wk", false}, 24h},
    {{"max", "1mo", false}, 24h},
}};

} // namespace

ChartRangeAsk ChartAskFor(ChartRange range) {
    return Ranges[std::size_t(range)].ask;
}

std::optional<ChartRange> ChartRangeFromWord(QStringView word) {
    for (std::size_t i = 0; i < Ranges.size(); ++i) {
        // The match is exact, case included: "1D" names no range.
        if (word == QLatin1String(Ranges[i].ask.range)) {
            return ChartRange(i);
        }
    }
    return std::nullopt;
}

std::chrono::seconds ChartKeepTime(ChartRange range) {
    return Ranges[std::size_t(range)].keep;
}

std::chrono::seconds ChartSpanOfGranularity(QStringView word) {
    using namespace std::chrono_literals;
    // Four digits at most keep the count and the product far from overflow. The end anchor makes
    // "3mo" match as months, not minutes: 3 * 30 days, 7776000 s.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})(m|h|d|wk|mo|y)$"));
    const auto match = pattern.match(word);
    if (!match.hasMatch()) {
        return 0s;
    }
    const auto count = match.captured(1).toLongLong();
    const auto unit = match.capturedView(2);
    const std::chrono::seconds each = unit == u"m"    ? 60s
                                      : unit == u"h"  ? 3600s
                                      : unit == u"d"  ? 24h
                                      : unit == u"wk" ? 7 * 24h
                                      : unit == u"mo" ? 30 * 24h
                                                      : 365 * 24h;
    return count * each;
}
