#pragma once

#include "core/ChartData.h"
#include "core/CodeSearch.h"
#include "quoteservice/QuoteSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The quote service inside another program: it listens on 127.0.0.1 at a port the system picks and answers
// on threads of its own until it is stopped or destroyed. It serves this process's own connections alone,
// GET and HEAD for its own host name alone, and no statistics. Stopping ends every upstream request at once.
class EmbeddedQuoteService {
public:
    // Throws FileError when it cannot listen.
    explicit EmbeddedQuoteService(const SourceSettings& source);
    ~EmbeddedQuoteService();
    EmbeddedQuoteService(const EmbeddedQuoteService&) = delete;
    EmbeddedQuoteService& operator=(const EmbeddedQuoteService&) = delete;

    std::uint16_t Port() const;
    bool IsDemo() const;
    // Hands the service the codes a refresh is about to ask for, so it fetches them ahead; does nothing once
    // the service has stopped.
    std::function<void(const std::vector<std::string>&)> Prefetcher() const;
    // Finds the codes a text may mean, the answer delivered on the context's thread; once the service has
    // stopped, every search fails at once.
    CodeSearchCall SearchCaller() const;
    // The chart window's two calls: the bars and details of a code over a range, answered on the asking
    // context's thread, and the details of a code's latest quote, at once and without the network. Once the
    // service has stopped, a chart is unavailable and no details are known.
    ChartCall ChartCaller() const;
    DetailsCall DetailsCaller() const;
    void Stop();

private:
    struct Running;
    std::unique_ptr<Running> running_;
};
