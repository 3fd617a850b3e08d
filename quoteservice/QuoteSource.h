#pragma once

#include "core/ChartData.h"
#include "core/CodeSearch.h"
#include "quoteservice/DemoWalk.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a source gives for one code: a quote line with status 200, or an error status with a one-line reason.
// Both bodies end in CR LF.
struct SourceAnswer {
    int status = 200;
    std::string body;
    std::time_t lastModified = 0;
};

// Where the service's quotes come from.
class QuoteSource {
public:
    virtual ~QuoteSource() = default;
    // Thread-safe.
    virtual SourceAnswer Answer(const std::string& symbol) = 0;
    virtual bool IsDemo() const { return false; }
    // Ends every wait on the network at once; answers asked for afterwards fail at once.
    virtual void Abort() {}
    // The codes a client is about to ask for, in the order it will ask; a source may fetch them ahead.
    virtual void Prefetch(const std::vector<std::string>&) {}

    using ChartDone = std::function<void(ChartAnswer)>;
    // The bars and details of a code over a range. done runs once, on any thread, perhaps before this
    // returns.
    virtual void Chart(const std::string& code, ChartRange range, ChartDone done) = 0;
    // The details of the code's latest day answer, kept from its quote; none without one. Never asks the
    // network.
    virtual std::optional<ChartDetails> Details(const std::string&) { return std::nullopt; }

    // Finds the codes a text may mean. done runs once, on any thread, perhaps before this returns.
    using SearchDone = std::function<void(CodeSearchAnswer)>;
    virtual void Search(const QString& text, SearchDone done) = 0;
};

// Which source, and for the live one where to ask.
struct SourceSettings {
    std::string name = "demo"; // "live" or "demo"
    std::string chartUrl;      // empty: PELLORY_CHART_URL, else the public chart endpoint
    std::string caBundle;      // empty: the system's CA store
    // The wall clock that rests and kept charts are timed by; empty: the system's.
    std::function<std::chrono::system_clock::time_point()> clock;
};

bool IsKnownSourceName(const std::string& name);

// An unknown name, or a live source that cannot be set up, gives a source whose every answer is 503 with the
// reason, so the window shows why it gets no prices.
std::unique_ptr<QuoteSource> MakeQuoteSource(const SourceSettings& settings, DemoWalk& demoWalk);
