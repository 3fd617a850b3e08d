#include "QuoteServiceStart.h"

#include "common/ProgramFacts.h"
#include "quotes/QuoteHost.h"
#include "quoteservice/EmbeddedQuoteService.h"

#include <QCoreApplication>
#include <QSettings>
#include <exception>

QString ChosenQuoteSource() {
    const QString fromEnvironment = qEnvironmentVariable("PELLORY_QUOTE_SOURCE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString setting = QSettings(QString::fromUtf8(Program::SettingsOrganization))
                                .value(QStringLiteral("Settings/quoteSource"))
                                .toString();
    return setting.isEmpty() ? QStringLiteral("live") : setting;
}

std::unique_ptr<EmbeddedQuoteService> StartQuoteService() {
    if (!WantsEmbeddedQuoteService())
        return nullptr;
    SourceSettings source;
    source.name = ChosenQuoteSource().toStdString();
    try {
        auto service = std::make_unique<EmbeddedQuoteService>(source);
        UseEmbeddedQuoteService(QStringLiteral("127.0.0.1:%1").arg(service->Port()), service->IsDemo());
        return service;
    } catch (const std::exception& error) {
        EmbeddedQuoteServiceFailed(
            QCoreApplication::translate("QuoteServiceStart", "the quote service cannot start: %1")
                .arg(QString::fromStdString(error.what())));
        return nullptr;
    }
}
