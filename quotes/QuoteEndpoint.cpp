#include "QuoteEndpoint.h"

QuoteEndpoint ConfiguredQuoteEndpoint() {
    QString host = qEnvironmentVariable("PELLORY_QUOTE_HOST");
    if (host.isEmpty()) {
        host = QStringLiteral(PELLORY_QUOTE_HOST);
    }
    QuoteEndpoint endpoint;
    endpoint.hostPort = host;
    endpoint.own = host.isEmpty();
    return endpoint;
}

bool OwnServiceRuns(const QuoteEndpoint& endpoint) {
    return endpoint.own && !endpoint.hostPort.isEmpty();
}

bool BypassesProxy(const QuoteEndpoint& endpoint) {
    if (OwnServiceRuns(endpoint)) {
        return true;
    }
    // "host", "host:port", "[v6]" or "[v6]:port".
    const QStringView hostPort(endpoint.hostPort);
    QStringView host = hostPort;
    if (hostPort.startsWith(u'[')) {
        host = hostPort.mid(1, hostPort.indexOf(u']') - 1);
    } else if (hostPort.count(u':') == 1) {
        host = hostPort.first(hostPort.indexOf(u':'));
    }
    return host == QLatin1StringView("127.0.0.1") || host == QLatin1StringView("::1") ||
           host.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0;
}
