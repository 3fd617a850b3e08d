#pragma once

#include "quoteservice/QuoteSource.h"

// Made-up prices from the random walk, with no network at all. A search finds the codes of the sample list
// whose code or company holds the text.
class DemoSource : public QuoteSource {
public:
    explicit DemoSource(QuoteBook& book) : book_(book) {}

    SourceAnswer Answer(const std::string& symbol) override;
    bool IsDemo() const override { return true; }
    void Search(const QString& text, SearchDone done) override;

private:
    QuoteBook& book_;
};
