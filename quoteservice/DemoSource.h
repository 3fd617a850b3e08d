#pragma once

#include "quoteservice/QuoteSource.h"

#include <chrono>
#include <functional>

// Made-up prices from the random walk, and made-up charts, with no network at all. A search finds the codes
// of the sample list whose code or company holds the text.
class DemoSource : public QuoteSource {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // An empty clock is the system's.
    DemoSource(DemoWalk& demoWalk, Clock clock = {}) : demoWalk_(demoWalk), clock_(std::move(clock)) {}

    SourceAnswer Answer(const std::string& symbol) override;
    bool IsDemo() const override { return true; }
    void Search(const QString& text, SearchDone done) override;
    void Chart(const std::string& code, ChartRange range, ChartDone done) override;
    std::optional<ChartDetails> Details(const std::string& code) override;

private:
    DemoWalk& demoWalk_;
    Clock clock_;
};
