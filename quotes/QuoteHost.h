#pragma once

#include <QString>

// The quote service's host, with its port when it has one: the environment variable PELLORY_QUOTE_HOST
// when set and not empty, otherwise the host the program was built with, otherwise the service the program
// embeds (empty until it runs).
QString QuoteHost();

// True when neither the environment nor the build names a quote host, so the program brings its own.
bool WantsEmbeddedQuoteService();

// The embedded service in use: its "127.0.0.1:PORT" and whether its prices are made up.
void UseEmbeddedQuoteService(const QString& hostPort, bool demo);
// Why the embedded service could not start; every quote fails with this reason.
void EmbeddedQuoteServiceFailed(const QString& reason);
QString EmbeddedQuoteServiceFailure();

// True when the quote host is the embedded service: its requests never go through a proxy.
bool QuoteHostIsEmbedded();

// True when quotes come from the embedded service's demo source.
bool DemoPrices();
