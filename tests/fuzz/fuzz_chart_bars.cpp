#include "quoteservice/ChartBarsMapping.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Every bar answered is one the reply held, in time order; a one-day chart keeps to one day within its axis;
// no figure is a placeholder 0 beside a close; what has no bars says why.
void CheckAnswer(const ChartAnswer& answer, ChartRange range) {
    const auto& bars = answer.chart.bars;
    if (answer.outcome != ChartAnswer::Outcome::Bars) {
        if (!bars.empty() || (answer.outcome != ChartAnswer::Outcome::NoBars && answer.reason.isEmpty())) {
            std::abort();
        }
        return;
    }
    bool anyClose = false;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto& bar = bars[i];
        anyClose = anyClose || bar.close.has_value();
        if (!bar.time.isValid() || (i > 0 && bar.time < bars[i - 1].time)) {
            std::abort();
        }
        if (range == ChartRange::OneDay &&
            (bar.time.date() != bars.front().time.date() || bar.time < answer.chart.axisStart ||
             bar.time > answer.chart.axisEnd)) {
            std::abort();
        }
        if (bar.close && *bar.close != 0) {
            for (const auto& figure : {bar.open, bar.high, bar.low}) {
                if (figure && *figure == 0) {
                    std::abort();
                }
            }
        }
    }
    if (!anyClose) {
        std::abort();
    }
}

} // namespace

// A reply body from the chart endpoint, read as the bars of every range under a success, as a day's details,
// and under the statuses of an unknown code and a refused range.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (int range = 0; range < ChartRangeCount; ++range) {
        CheckAnswer(MapChartBars("ABC", ChartRange(range), 200, body), ChartRange(range));
    }
    for (const long status : {404L, 422L}) {
        CheckAnswer(MapChartBars("ABC", ChartRange::OneDay, status, body), ChartRange::OneDay);
    }
    if (const auto details = MapDayDetails("ABC", 200, body);
        details && details->code != QLatin1String("ABC")) {
        std::abort();
    }
    return 0;
}
