#include "QuoteHost.h"

namespace {

struct Embedded {
    QString hostPort;
    bool demo = false;
    QString failure;
};

Embedded& EmbeddedService() {
    static Embedded embedded;
    return embedded;
}

QString ConfiguredHost() {
    const QString configured = qEnvironmentVariable("PELLORY_QUOTE_HOST");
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

void UseEmbeddedQuoteService(const QString& hostPort, bool demo) {
    EmbeddedService() = {hostPort, demo, QString()};
}

void EmbeddedQuoteServiceFailed(const QString& reason) {
    EmbeddedService() = {QString(), false, reason};
}

QString EmbeddedQuoteServiceFailure() {
    return WantsEmbeddedQuoteService() ? EmbeddedService().failure : QString();
}

bool QuoteHostIsEmbedded() {
    return WantsEmbeddedQuoteService() && !EmbeddedService().hostPort.isEmpty();
}

bool DemoPrices() {
    return QuoteHostIsEmbedded() && EmbeddedService().demo;
}
