#pragma once

#include "quoteservice/QuoteSource.h"

// Made-up prices from the random walk, with no network at all.
class DemoSource : public QuoteSource {
public:
    explicit DemoSource(QuoteBook& book) : book_(book) {}

    SourceAnswer Answer(const std::string& symbol) override;
    bool IsDemo() const override { return true; }

private:
    QuoteBook& book_;
};
