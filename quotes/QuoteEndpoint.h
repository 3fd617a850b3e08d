#pragma once

#include "core/ChartData.h"
#include "core/CodeSearch.h"

#include <QString>
#include <QStringList>
#include <functional>

// Hands the program's own service the codes a refresh is about to ask for, in list order.
using QuotePrefetch = std::function<void(const QStringList&)>;

// Where the quotes come from. Made once where the program starts its quote service (or finds a host
// configured) and handed down to whatever asks for quotes, charts or codes.
struct QuoteEndpoint {
    // "host", "host:port", "[v6]" or "[v6]:port"; empty while the program's own service does not run.
    QString hostPort;
    // No quote host is configured, so the program's own service is the one asked.
    bool own = false;
    // The own service's demo source makes the prices up.
    bool demo = false;
    // Why the own service could not start; every quote fails with this reason.
    QString failure;
    // The running own service: how it is handed a refresh's codes ahead of the rows, how the chart window
    // asks it for a code's bars and details, and how the code box asks it for the codes a text may mean.
    // Empty otherwise, so nothing is fetched ahead, charted or searched.
    QuotePrefetch prefetch;
    ChartCall chart;
    DetailsCall details;
    CodeSearchCall search;
};

// The quote host the environment variable PELLORY_QUOTE_HOST names when set and not empty, otherwise the
// one the program was built with; with neither, the program's own service, not running (yet).
QuoteEndpoint ConfiguredQuoteEndpoint();

// True when the endpoint is the program's own service and it runs.
bool OwnServiceRuns(const QuoteEndpoint& endpoint);

// True when the endpoint is the program's own service, running, or a host on loopback (127.0.0.1, ::1,
// localhost): its requests never go through a proxy, which would reach its own loopback, not ours.
bool BypassesProxy(const QuoteEndpoint& endpoint);
