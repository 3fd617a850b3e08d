/*
 * Chooses the host that quote requests go to and keeps the one shared record of the embedded
 * service. A host named by the environment or the build wins; with neither, the answers come from
 * the record, which UseEmbeddedQuoteService fills and EmbeddedQuoteServiceFailed replaces with a
 * reason. The functions that read the record check for a configured host first, so one hides
 * whatever the record holds.
 */
#include "QuoteHost.h"

namespace {

struct Embedded {
    QString hostPort;
    bool demo = false;
    QString failure;
    QuotePrefetch prefetch;
    ChartCall chart;
    DetailsCall details;
    CodeSearchCall search;
};

Embedded& EmbeddedService() {
    static Embedded embedded;
    return embedded;
}

QString ConfiguredHost() {
    const QString configured = qEnvironmentVariable("PELLORY_QUOTE_HOST");
    // An empty variable counts as unset: it falls back to the built-in host and cannot by itself
    // select the embedded service.
    return configured.isEmpty() ? QStringLiteral(PELLORY_QUOTE_HOST) : configured;
}

} // namespace

QString QuoteHost() {
    const QString configured = ConfiguredHost();
    return configured.isEmpty() ? EmbeddedService().hostPort : configured;
}

bool WantsEmbeddedQuoteService() {
    return ConfiguredHost().isEmpty();
}

void UseEmbeddedQuoteService(const QString& hostPort, bool demo, QuotePrefetch prefetch, ChartCall chart,
                             DetailsCall details, CodeSearchCall search) {
    // Replacing the whole record also drops the reason of an earlier failure.
    EmbeddedService() = {
        hostPort,         demo, QString(), std::move(prefetch), std::move(chart), std::move(details),
        std::move(search)};
}

QuotePrefetch EmbeddedQuotePrefetch() {
    return QuoteHostIsEmbedded() ? EmbeddedService().prefetch : QuotePrefetch();
}

ChartCall EmbeddedChartCall() {
    return QuoteHostIsEmbedded() ? EmbeddedService().chart : ChartCall();
}

DetailsCall EmbeddedDetailsCall() {
    return QuoteHostIsEmbedded() ? EmbeddedService().details : DetailsCall();
}

CodeSearchCall EmbeddedCodeSearch() {
    return QuoteHostIsEmbedded() ? EmbeddedService().search : CodeSearchCall();
}

void EmbeddedQuoteServiceFailed(const QString& reason) {
    // The empty hostPort makes QuoteHostIsEmbedded false, so the getters hand out empty calls from
    // here on.
    EmbeddedService() = {QString(), false, reason, {}, {}, {}, {}};
}

QString EmbeddedQuoteServiceFailure() {
    return WantsEmbeddedQuoteService() ? EmbeddedService().failure : QString();
}

bool QuoteHostIsEmbedded() {
    return WantsEmbeddedQuoteService() && !EmbeddedService().hostPort.isEmpty();
}

bool QuoteHostBypassesProxy() {
    if (QuoteHostIsEmbedded())
        return true;
    // "host", "host:port", "[v6]" or "[v6]:port".
    const QString hostPort = ConfiguredHost();
    QString host = hostPort;
    if (hostPort.startsWith(u'[')) {
        // In "[::1]:8080" the closing bracket is at index 4, so three characters from index 1 give
        // "::1".
        host = hostPort.mid(1, hostPort.indexOf(u']') - 1);
    } else if (hostPort.count(u':') == 1) {
        // Exactly one colon means a port follows; a bare "::1" has two and is kept whole.
        host = hostPort.section(u':', 0, 0);
    }
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

bool DemoPrices() {
    return QuoteHostIsEmbedded() && EmbeddedService().demo;
}
