#pragma once

#include "core/ChartData.h"
#include "core/CodeSearch.h"

#include <QString>
#include <QStringList>
#include <functional>

// Hands the program's own service the codes a refresh is about to ask for, in list order.
using QuotePrefetch = std::function<void(const QStringList&)>;

// The quote service's host, with its port when it has one: the environment variable PELLORY_QUOTE_HOST
// when set and not empty, otherwise the host the program was built with, otherwise the service the program
// embeds (empty until it runs).
QString QuoteHost();

// True when neither the environment nor the build names a quote host, so the program brings its own.
bool WantsEmbeddedQuoteService();

// The embedded service in use: its "127.0.0.1:PORT", whether its prices are made up, how it is handed a
// refresh's codes ahead of the rows, how the chart window asks it for a code's bars and details, and how the
// code box asks it for the codes a text may mean.
void UseEmbeddedQuoteService(const QString& hostPort, bool demo, QuotePrefetch prefetch = {},
                             ChartCall chart = {}, DetailsCall details = {}, CodeSearchCall search = {});
// The embedded service's prefetch while it is the quote host; empty otherwise.
QuotePrefetch EmbeddedQuotePrefetch();
// The embedded service's chart and details calls while it is the quote host; empty otherwise.
ChartCall EmbeddedChartCall();
DetailsCall EmbeddedDetailsCall();
// The embedded service's search while it is the quote host; empty otherwise, so nothing is searched.
CodeSearchCall EmbeddedCodeSearch();
// Why the embedded service could not start; every quote fails with this reason.
void EmbeddedQuoteServiceFailed(const QString& reason);
QString EmbeddedQuoteServiceFailure();

// True when the quote host is the embedded service.
bool QuoteHostIsEmbedded();

// True when the quote host is the embedded service or a host on loopback (127.0.0.1, ::1, localhost): its
// requests never go through a proxy, which would reach its own loopback, not ours.
bool QuoteHostBypassesProxy();

// True when quotes come from the embedded service's demo source.
bool DemoPrices();
