#pragma once

#include "core/EntryQuote.h"
#include "core/QuoteRecord.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The words of the code's note: "No quote at 14:32: <reason>. Prices from 14:02." A row never quoted since
// the program started shows prices from the saved list when it has any, and says "No quote yet" when not.
QString StaleNote(const QString& reason, const QDateTime& at, const QDateTime& lastGood, bool hasPrices);

// "Prices from the saved list of <written>.": why the prices a list was saved with are old at start.
QString SavedListNote(const QDateTime& written);

// "Last trade 4:00pm Fri 25 Sep, exchange time.", with the year when it is not today's year.
QString LastTradeNote(const QDateTime& lastTrade, const QDate& today);

// "No open price from the source.", naming every figure the quote did not give; empty when it gave all.
QString NotGivenNote(const QuoteFigures& quote);

// The code cell's whole note, one line each, in this order: why the prices are old (staleNote, empty while
// they are fresh); the time of the last trade; what the source did not give; and "demo price" when the
// demo source made the prices up. Whatever else a row has to say goes after these.
QString CodeNote(const EntryQuote& quote, const QString& staleNote, bool demo, const QDate& today);

// "<name> – prices in <currency in words>", "<name>" when the currency is unknown, "Prices in <currency in
// words>" when only it is known; empty when neither is.
QString NameLine(const QString& name, const QString& currency);

// All an entry's code cell says: the name line, then CodeNote, with the stale note worked out from why and
// when the ask failed, then the line of an alert that fired. Empty when there is nothing to say.
QString EntryNote(const EntryQuote& quote, const QDate& today);
