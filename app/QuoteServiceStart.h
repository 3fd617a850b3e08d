#pragma once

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
