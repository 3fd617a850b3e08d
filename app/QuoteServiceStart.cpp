#include "QuoteServiceStart.h"

#include "core/UserSettings.h"
#include "downloader/CurlInternetLayer.h"
#include "quotes/QuoteHost.h"
#include "quoteservice/EmbeddedQuoteService.h"

#include <QCoreApplication>
#include <QSettings>
#include <exception>

QString ChosenQuoteSource() {
    const QString fromEnvironment = qEnvironmentVariable("PELLORY_QUOTE_SOURCE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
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

std::unique_ptr<EmbeddedQuoteService> StartQuoteService() {
    if (!WantsEmbeddedQuoteService())
        return nullptr;
    SourceSettings source;
    source.name = ChosenQuoteSource().toStdString();
    try {
        auto service = std::make_unique<EmbeddedQuoteService>(source, WindowSendsTheSecret());
        auto prefetcher = service->Prefetcher();
        UseEmbeddedQuoteService(
            QStringLiteral("127.0.0.1:%1").arg(service->Port()), service->IsDemo(),
            [prefetcher](const QStringList& codes) {
                std::vector<std::string> list;
                list.reserve(std::size_t(codes.size()));
                for (const QString& code : codes)
                    list.push_back(code.toStdString());
                prefetcher(list);
            },
            service->ChartCaller(), service->DetailsCaller(), service->SearchCaller());
        return service;
    } catch (const std::exception& error) {
        EmbeddedQuoteServiceFailed(
            QCoreApplication::translate("QuoteServiceStart", "the quote service cannot start: %1")
                .arg(QString::fromStdString(error.what())));
        return nullptr;
    }
}

ChartService ChartServiceFor(const EmbeddedQuoteService* service) {
    ChartService charts;
    if (!WantsEmbeddedQuoteService()) {
        charts.unavailable =
            QCoreApplication::translate("QuoteServiceStart",
                                        "Charts come from the program's own quote service; this "
                                        "list uses the quote host %1.")
                .arg(QuoteHost());
    } else if (service) {
        charts.chart = service->ChartCaller();
        charts.details = service->DetailsCaller();
    } else {
        const QString failure = EmbeddedQuoteServiceFailure();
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
