#include "QuoteSource.h"

#include "quoteservice/ChartBarsMapping.h"
#include "quoteservice/DemoSource.h"
#include "quoteservice/LiveSource.h"
#include "quoteservice/PlainReasons.h"

#include <exception>

namespace {

class UnavailableSource : public QuoteSource {
public:
    explicit UnavailableSource(std::string reason) : reason_(std::move(reason)) {}
    SourceAnswer Answer(const std::string&) override { return {503, reason_ + "\r\n", std::time(nullptr)}; }
    // Calls done before returning, so a caller must not hold a lock that its callback also takes.
    void Chart(const std::string&, ChartRange, ChartDone done) override {
        done(ChartFailure(ChartAnswer::Outcome::Unavailable, SentenceOf(reason_)));
    }
    void Search(const QString&, SearchDone done) override { done({{}, QString::fromStdString(reason_)}); }

private:
    std::string reason_;
};

} // namespace

bool IsKnownSourceName(const std::string& name) {
    return name == "live" || name == "demo";
}

std::unique_ptr<QuoteSource> MakeQuoteSource(const SourceSettings& settings, DemoWalk& demoWalk) {
    if (settings.name == "demo") {
        return std::make_unique<DemoSource>(demoWalk, settings.clock);
    }
    if (settings.name != "live") {
        return std::make_unique<UnavailableSource>("unknown quote source \"" + settings.name +
                                                   "\" (live or demo)");
    }
    try {
        LiveSettings live;
        live.chartUrl = settings.chartUrl;
        live.caBundle = settings.caBundle;
        live.clock = settings.clock;
        return std::make_unique<LiveSource>(live);
    } catch (const std::exception& error) {
        return std::make_unique<UnavailableSource>(std::string("the live quote source cannot start: ") +
                                                   error.what());
    }
}
