#pragma once

#include "core/ChartData.h"
#include "core/CodeSearch.h"
#include "quoteservice/QuoteSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Where the program's own service listens, and the secret each request to it carries as
// "Authorization: Bearer SECRET".
struct ServiceAccess {
    std::string host;
    std::uint16_t port = 0;
    std::string secret;
};

// Told the service's access once it listens, and that it is gone once it stops (before its connections end),
// so its client sends the secret while it runs and never after.
struct ServiceAccessHooks {
    std::function<void(const ServiceAccess&)> opened;
    std::function<void()> closed;
};

// The quote service inside another program: it listens on 127.0.0.1 at a port the system picks and answers
// on threads of its own until it is stopped or destroyed. It answers only requests that carry its secret,
// made anew at each start and held in this process's memory alone; of those, GET and HEAD for its own host
// name alone, and no statistics. Stopping ends every upstream request at once.
class EmbeddedQuoteService {
public:
    // Throws FileError when it cannot listen or cannot make its secret.
    explicit EmbeddedQuoteService(const SourceSettings& source, ServiceAccessHooks hooks = {});
    ~EmbeddedQuoteService();
    EmbeddedQuoteService(const EmbeddedQuoteService&) = delete;
    EmbeddedQuoteService& operator=(const EmbeddedQuoteService&) = delete;

    std::uint16_t Port() const;
    // The secret its requests carry; empty once it has stopped.
    std::string Secret() const;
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
