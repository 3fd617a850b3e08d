#pragma once

#include "chart/ChartService.h"

#include <QString>
#include <memory>

class EmbeddedQuoteService;

// The quote source the embedded service uses: PELLORY_QUOTE_SOURCE, else the setting "quoteSource" of the
// "Settings" group, else "live".
QString ChosenQuoteSource();

// Starts the program's own quote service when no quote host is configured, and points the quote requests at
// it, which carry its secret while it runs; nothing otherwise. When it cannot start, every quote fails with
// the reason. The service stops when the returned object goes.
std::unique_ptr<EmbeddedQuoteService> StartQuoteService();

// Where the chart windows get their bars: the running service's calls, else the sentence that says why there
// are none (a quote host is configured, or the program's own service could not start).
ChartService ChartServiceFor(const EmbeddedQuoteService* service);
