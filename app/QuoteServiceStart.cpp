#include "QuoteServiceStart.h"

#include "core/UserSettings.h"
#include "downloader/CurlInternetLayer.h"
#include "quoteservice/EmbeddedQuoteService.h"

#include <QCoreApplication>
#include <QSettings>
#include <exception>

QString ChosenQuoteSource() {
    const QString fromEnvironment = qEnvironmentVariable("PELLORY_QUOTE_SOURCE");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString setting = QSettings(UserSettings::Organization())
                                .value(UserSettings::InGroup(UserSettings::QuoteSourceKey))
                                .toString();
    return setting.isEmpty() ? QStringLiteral("live") : setting;
}

namespace {

// The window's requests reach the service through the libcurl layer, which adds the service's secret to
// those for its host and port while it runs.
ServiceAccessHooks WindowSendsTheSecret() {
    return {[](const ServiceAccess& access) {
                DefaultCurlLayer().setOwnService(QByteArray::fromStdString(access.host), access.port,
                                                 QByteArray::fromStdString(access.secret));
            },
            [] { DefaultCurlLayer().clearOwnService(); }};
}

} // namespace

StartedQuoteService StartQuoteService() {
    StartedQuoteService started{nullptr, ConfiguredQuoteEndpoint()};
    if (!started.endpoint.own) {
        return started;
    }
    SourceSettings source;
    source.name = ChosenQuoteSource().toStdString();
    try {
        started.service = std::make_unique<EmbeddedQuoteService>(source, WindowSendsTheSecret());
        const EmbeddedQuoteService& service = *started.service;
        QuoteEndpoint endpoint = started.endpoint;
        endpoint.hostPort = QStringLiteral("127.0.0.1:%1").arg(service.Port());
        endpoint.demo = service.IsDemo();
        endpoint.prefetch = [prefetcher = service.Prefetcher()](const QStringList& codes) {
            std::vector<std::string> list;
            list.reserve(std::size_t(codes.size()));
            for (const QString& code : codes) {
                list.push_back(code.toStdString());
            }
            prefetcher(list);
        };
        endpoint.chart = service.ChartCaller();
        endpoint.details = service.DetailsCaller();
        endpoint.search = service.SearchCaller();
        started.endpoint = std::move(endpoint);
    } catch (const std::exception& error) {
        started.service.reset();
        started.endpoint.failure =
            QCoreApplication::translate("QuoteServiceStart", "the quote service cannot start: %1")
                .arg(QString::fromStdString(error.what()));
    }
    return started;
}

ChartService ChartServiceFor(const QuoteEndpoint& endpoint) {
    ChartService charts;
    if (!endpoint.own) {
        charts.unavailable =
            QCoreApplication::translate("QuoteServiceStart",
                                        "Charts come from the program's own quote service; this "
                                        "list uses the quote host %1.")
                .arg(endpoint.hostPort);
    } else if (OwnServiceRuns(endpoint)) {
        charts.chart = endpoint.chart;
        charts.details = endpoint.details;
    } else {
        const QString& failure = endpoint.failure;
        charts.unavailable =
            failure.isEmpty()
                ? QCoreApplication::translate(
                      "QuoteServiceStart",
                      "Charts come from the program's own quote service, which is not running.")
                : QCoreApplication::translate(
                      "QuoteServiceStart", "Charts come from the program's own quote service, which is not "
                                           "running: %1")
                      .arg(failure);
    }
    return charts;
}
