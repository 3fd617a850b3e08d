#include "DemoSource.h"

#include "quoteservice/DemoCharts.h"

SourceAnswer DemoSource::Answer(const std::string& symbol) {
    const auto now = std::time(nullptr);
    return {200, book_.NextLine(symbol, now), now};
}

void DemoSource::Chart(const std::string& code, ChartRange range, ChartDone done) {
    const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
    done(DemoChart(code, range, QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(now))));
}
