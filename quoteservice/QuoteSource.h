#pragma once

#include "quoteservice/QuoteBook.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Of Qt's types only their names, so quote-server's own code stays clear of Qt's keywords.
class QString;
struct CodeSearchAnswer;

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
    // Finds the codes a text may mean. done runs once, on any thread, perhaps before this returns.
    using SearchDone = std::function<void(CodeSearchAnswer)>;
    virtual void Search(const QString& text, SearchDone done) = 0;
};

// Which source, and for the live one where to ask.
struct SourceSettings {
    std::string name = "demo"; // "live" or "demo"
    std::string chartUrl;      // empty: PELLORY_CHART_URL, else the public chart endpoint
    std::string caBundle;      // empty: the system's CA store
};

bool IsKnownSourceName(const std::string& name);

// An unknown name, or a live source that cannot be set up, gives a source whose every answer is 503 with the
// reason, so the window shows why it gets no prices.
std::unique_ptr<QuoteSource> MakeQuoteSource(const SourceSettings& settings, QuoteBook& book);
