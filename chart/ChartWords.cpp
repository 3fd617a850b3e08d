/*
 * Turns ranges, instrument types and market states into the words shown or spoken for them. Range
 * words come from one table indexed by the range's number, while instrument types are searched by
 * code. The market's state is worked out by comparing the exchange's clock with the session times
 * in the details, so both have to be held the same way: local exchange time labelled UTC.
 */
#include "ChartWords.h"

#include <QCoreApplication>
#include <array>

namespace {

// Looks words up under the context "Chart", which must match the one in the QT_TRANSLATE_NOOP
// marks below; those only mark the text, and the translation happens here at each call.
QString tr(const char* text) {
    return QCoreApplication::translate("Chart", text);
}

struct RangeWords {
    const char* button;
    const char* spoken;
    const char* adjective;
    const char* move;
};

// The rows must stand in the order of ChartRange, as WordsOf() indexes without a check. Button
// labels carry no translation mark, and ChartWindow also builds its object names from them.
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

constexpr Named Instruments[] = {
    {"EQUITY", QT_TRANSLATE_NOOP("Chart", "Equity")},
    {"MUTUALFUND", QT_TRANSLATE_NOOP("Chart", "Fund")},
    {"ETF", QT_TRANSLATE_NOOP("Chart", "ETF")},
    {"INDEX", QT_TRANSLATE_NOOP("Chart", "Index")},
    {"CURRENCY", QT_TRANSLATE_NOOP("Chart", "Currency")},
    {"FUTURE", QT_TRANSLATE_NOOP("Chart", "Future")},
    {"CRYPTOCURRENCY", QT_TRANSLATE_NOOP("Chart", "Cryptocurrency")},
};

const char* InstrumentWordsOf(const QString& type) {
    for (const Named& named : Instruments) {
        if (type == QLatin1String(named.code)) {
            return named.words;
        }
    }
    return nullptr;
}

// The end is exclusive: with a session from 09:30 to 16:00, 16:00 itself is outside and can belong
// to the session that starts then. A session lacking a valid start or end contains no time.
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
    // Filling both places in one call keeps a percent sign in the code from being read as a
    // placeholder.
    return tr("Yahoo Finance has no %1 chart for %2.").arg(tr(WordsOf(range).adjective), code);
}

QString RangeMovePhrase(ChartRange range) {
    return tr(WordsOf(range).move);
}

QString InstrumentWords(const QString& instrumentType) {
    const char* words = InstrumentWordsOf(instrumentType);
    // An unlisted type is passed through untranslated.
    return words ? tr(words) : instrumentType;
}

MarketState MarketStateAt(const ChartDetails& details, const QDateTime& exchangeNow) {
    // Regular hours are tested first, so they win wherever sessions overlap.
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
    // An offset of -18000 seconds at 15:00 UTC gives 10:00, still labelled UTC, which makes it
    // comparable with the session times.
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(details.utcOffsetSeconds);
    return QDateTime(now.date(), now.time(), Qt::UTC);
}
