#include "ChartWords.h"

#include <QCoreApplication>
#include <array>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Chart", text);
}

struct RangeWords {
    const char* button;
    const char* spoken;
    const char* adjective;
    const char* move;
};

constexpr std::array<RangeWords, ChartRangeCount> Ranges{{
    {"1D", QT_TRANSLATE_NOOP("Chart", "1 day"), QT_TRANSLATE_NOOP("Chart", "1-day"),
     QT_TRANSLATE_NOOP("Chart", "since the previous close")},
    {"5D", QT_TRANSLATE_NOOP("Chart", "5 days"), QT_TRANSLATE_NOOP("Chart", "5-day"),
     QT_TRANSLATE_NOOP("Chart", "over 5 days")},
    {"1M", QT_TRANSLATE_NOOP("Chart", "1 month"), QT_TRANSLATE_NOOP("Chart", "1-month"),
     QT_TRANSLATE_NOOP("Chart", "over 1 month")},
    {"6M", QT_TRANSLATE_NOOP("Chart", "6 months"), QT_TRANSLATE_NOOP("Chart", "6-month"),
     QT_TRANSLATE_NOOP("Chart", "over 6 months")},
    {"YTD", QT_TRANSLATE_NOOP("Chart", "Year to date"), QT_TRANSLATE_NOOP("Chart", "year-to-date"),
     QT_TRANSLATE_NOOP("Chart", "since the start of the year")},
    {"1Y", QT_TRANSLATE_NOOP("Chart", "1 year"), QT_TRANSLATE_NOOP("Chart", "1-year"),
     QT_TRANSLATE_NOOP("Chart", "over 1 year")},
    {"5Y", QT_TRANSLATE_NOOP("Chart", "5 years"), QT_TRANSLATE_NOOP("Chart", "5-year"),
     QT_TRANSLATE_NOOP("Chart", "over 5 years")},
    {"Max", QT_TRANSLATE_NOOP("Chart", "All"), QT_TRANSLATE_NOOP("Chart", "all-time"),
     QT_TRANSLATE_NOOP("Chart", "over its whole history")},
}};

const RangeWords& WordsOf(ChartRange range) {
    return Ranges[std::size_t(range)];
}

struct Named {
    const char* code;
    const char* words;
};

// The endpoint's currency codes, minor units (pence, cents, agorot, fils) among them in their own spelling.
constexpr Named Currencies[] = {
    {"USD", QT_TRANSLATE_NOOP("Chart", "US dollar")},
    {"EUR", QT_TRANSLATE_NOOP("Chart", "euro")},
    {"GBP", QT_TRANSLATE_NOOP("Chart", "pound sterling")},
    {"GBp", QT_TRANSLATE_NOOP("Chart", "pence sterling")},
    {"ZAR", QT_TRANSLATE_NOOP("Chart", "South African rand")},
    {"ZAc", QT_TRANSLATE_NOOP("Chart", "South African cents")},
    {"ILS", QT_TRANSLATE_NOOP("Chart", "Israeli new shekel")},
    {"ILA", QT_TRANSLATE_NOOP("Chart", "Israeli agorot")},
    {"KWD", QT_TRANSLATE_NOOP("Chart", "Kuwaiti dinar")},
    {"KWF", QT_TRANSLATE_NOOP("Chart", "Kuwaiti fils")},
    {"JPY", QT_TRANSLATE_NOOP("Chart", "Japanese yen")},
    {"CHF", QT_TRANSLATE_NOOP("Chart", "Swiss franc")},
    {"CAD", QT_TRANSLATE_NOOP("Chart", "Canadian dollar")},
    {"AUD", QT_TRANSLATE_NOOP("Chart", "Australian dollar")},
    {"NZD", QT_TRANSLATE_NOOP("Chart", "New Zealand dollar")},
    {"HKD", QT_TRANSLATE_NOOP("Chart", "Hong Kong dollar")},
    {"SGD", QT_TRANSLATE_NOOP("Chart", "Singapore dollar")},
    {"TWD", QT_TRANSLATE_NOOP("Chart", "New Taiwan dollar")},
    {"CNY", QT_TRANSLATE_NOOP("Chart", "Chinese yuan")},
    {"INR", QT_TRANSLATE_NOOP("Chart", "Indian rupee")},
    {"KRW", QT_TRANSLATE_NOOP("Chart", "South Korean won")},
    {"IDR", QT_TRANSLATE_NOOP("Chart", "Indonesian rupiah")},
    {"MYR", QT_TRANSLATE_NOOP("Chart", "Malaysian ringgit")},
    {"THB", QT_TRANSLATE_NOOP("Chart", "Thai baht")},
    {"SEK", QT_TRANSLATE_NOOP("Chart", "Swedish krona")},
    {"NOK", QT_TRANSLATE_NOOP("Chart", "Norwegian krone")},
    {"DKK", QT_TRANSLATE_NOOP("Chart", "Danish krone")},
    {"PLN", QT_TRANSLATE_NOOP("Chart", "Polish zloty")},
    {"CZK", QT_TRANSLATE_NOOP("Chart", "Czech koruna")},
    {"HUF", QT_TRANSLATE_NOOP("Chart", "Hungarian forint")},
    {"TRY", QT_TRANSLATE_NOOP("Chart", "Turkish lira")},
    {"BRL", QT_TRANSLATE_NOOP("Chart", "Brazilian real")},
    {"MXN", QT_TRANSLATE_NOOP("Chart", "Mexican peso")},
    {"ARS", QT_TRANSLATE_NOOP("Chart", "Argentine peso")},
    {"SAR", QT_TRANSLATE_NOOP("Chart", "Saudi riyal")},
    {"BTC", QT_TRANSLATE_NOOP("Chart", "bitcoin")},
};

constexpr Named Instruments[] = {
    {"EQUITY", QT_TRANSLATE_NOOP("Chart", "Equity")},
    {"MUTUALFUND", QT_TRANSLATE_NOOP("Chart", "Fund")},
    {"ETF", QT_TRANSLATE_NOOP("Chart", "ETF")},
    {"INDEX", QT_TRANSLATE_NOOP("Chart", "Index")},
    {"CURRENCY", QT_TRANSLATE_NOOP("Chart", "Currency")},
    {"FUTURE", QT_TRANSLATE_NOOP("Chart", "Future")},
    {"CRYPTOCURRENCY", QT_TRANSLATE_NOOP("Chart", "Cryptocurrency")},
};

template <std::size_t N> const char* Lookup(const Named (&table)[N], const QString& code) {
    for (const Named& named : table) {
        if (code == QLatin1String(named.code)) {
            return named.words;
        }
    }
    return nullptr;
}

bool Within(const ChartSession& session, const QDateTime& at) {
    return session.start.isValid() && session.end.isValid() && session.start <= at && at < session.end;
}

} // namespace

QString RangeButtonText(ChartRange range) {
    return QString::fromLatin1(WordsOf(range).button);
}

QString RangeSpokenName(ChartRange range) {
    return tr(WordsOf(range).spoken);
}

QString RangeMissingSentence(ChartRange range, const QString& code) {
    return tr("Yahoo Finance has no %1 chart for %2.").arg(tr(WordsOf(range).adjective), code);
}

QString RangeMovePhrase(ChartRange range) {
    return tr(WordsOf(range).move);
}

QString CurrencyWords(const QString& currency) {
    if (currency.isEmpty()) {
        return {};
    }
    const char* words = Lookup(Currencies, currency);
    return words ? QStringLiteral("%1 (%2)").arg(tr(words), currency) : currency;
}

QString InstrumentWords(const QString& instrumentType) {
    const char* words = Lookup(Instruments, instrumentType);
    return words ? tr(words) : instrumentType;
}

MarketState MarketStateAt(const ChartDetails& details, const QDateTime& exchangeNow) {
    if (Within(details.regular, exchangeNow)) {
        return MarketState::Open;
    }
    if (Within(details.pre, exchangeNow)) {
        return MarketState::PreMarket;
    }
    if (Within(details.post, exchangeNow)) {
        return MarketState::AfterHours;
    }
    return MarketState::Closed;
}

QString MarketStateWords(MarketState state) {
    switch (state) {
    case MarketState::PreMarket:
        return tr("Pre-market per schedule");
    case MarketState::Open:
        return tr("Open per schedule");
    case MarketState::AfterHours:
        return tr("After hours per schedule");
    case MarketState::Closed:
        break;
    }
    return tr("Closed per schedule");
}

QDateTime ExchangeNow(const ChartDetails& details) {
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(details.utcOffsetSeconds);
    return QDateTime(now.date(), now.time(), Qt::UTC);
}
