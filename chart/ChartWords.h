#pragma once

#include "core/ChartData.h"

#include <QDateTime>
#include <QString>

// The words the chart window uses for a range, an instrument and a market.

// What a range's button shows: "1D", "5D", ..., "Max".
QString RangeButtonText(ChartRange range);
// What a screen reader says for the button: "1 day", "5 days", ..., "All".
QString RangeSpokenName(ChartRange range);
// "Yahoo Finance has no 5-day chart for VFINX."
QString RangeMissingSentence(ChartRange range, const QString& code);
// How a move over the range is told: "since the previous close" (1D), "over 5 days", "this year", ...
QString RangeMovePhrase(ChartRange range);

// "Equity", "Fund", "ETF", ...; a type the table lacks is the reply's word.
QString InstrumentWords(const QString& instrumentType);

enum class MarketState { PreMarket, Open, AfterHours, Closed };
// The market's state by the schedule the details name, at a time on the exchange's clock (held as UTC).
MarketState MarketStateAt(const ChartDetails& details, const QDateTime& exchangeNow);
// "Open per schedule": the endpoint tells no holidays, so the schedule is all that is known.
QString MarketStateWords(MarketState state);
// The exchange's clock now, held as UTC as the details' times are.
QDateTime ExchangeNow(const ChartDetails& details);
