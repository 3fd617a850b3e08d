#pragma once

#include "chart/ChartService.h"
#include "quotes/QuoteEndpoint.h"

#include <QString>
#include <memory>

class EmbeddedQuoteService;

// The quote source the embedded service uses: PELLORY_QUOTE_SOURCE, else the setting "quoteSource" of the
// "Settings" group, else "live".
QString ChosenQuoteSource();

// The program's own quote service, when it runs, and the endpoint the window asks for quotes.
struct StartedQuoteService {
    // Stops the service when it goes; null when a quote host is configured or the service could not start.
    std::unique_ptr<EmbeddedQuoteService> service;
    QuoteEndpoint endpoint;
};

// Starts the program's own quote service when no quote host is configured; its endpoint is then the
// service's, whose requests carry its secret while it runs. With a host configured it starts nothing and the
// endpoint is that host's. When the service cannot start, the endpoint carries the reason every quote fails
// with.
StartedQuoteService StartQuoteService();

// Where the chart windows get their bars: the running service's calls, else the sentence that says why there
// are none (a quote host is configured, or the program's own service could not start).
ChartService ChartServiceFor(const QuoteEndpoint& endpoint);
