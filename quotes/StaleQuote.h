#pragma once

#include "core/EntryQuote.h"
#include "core/QuoteRecord.h"
#include "watchlist/GridControl.h"

#include <QDateTime>

// A row whose quote could not be fetched keeps its last prices; it is marked stale, so its code is greyed and
// the user can tell they are old, and its code's tooltip and accessible description say why and since when.
// A good quote takes the mark away and is remembered with the row as its last good quote, with its time of
// last trade. A row that is no entry (gone, or the header row) is left alone. demo: the prices come from the
// demo source, and a row quoted since the start says so.
void MarkQuoteStale(GridControl& grid, int row, const QString& reason, const QDateTime& at, bool demo);
void MarkQuoteFresh(GridControl& grid, int row, const QuoteRecord& quote, const QDateTime& at, bool demo);

// An alert of the row's code fired: the bell shows beside the code, and the code's note ends with the alert's
// line, through later quotes, until ClearAlertMark. Neither is kept in the list file.
void ShowAlertMark(GridControl& grid, int row, const QPixmap& bell, const QString& line);
void ClearAlertMark(GridControl& grid, int row);
bool HasAlertMark(const GridControl& grid, int row);

// At start every row with prices holds those of the saved list, however old: each is marked stale with
// "Prices from the saved list of <written>.", written being when the list file was written.
void MarkSavedPricesStale(GridControl& grid, const QDateTime& written);

// The words of the code's note: "No quote at 14:32: <reason>. Prices from 14:02." A row never quoted since
// the program started shows prices from the saved list when it has any, and says "No quote yet" when not.
QString StaleNote(const QString& reason, const QDateTime& at, const QDateTime& lastGood, bool hasPrices);

// "Last trade 4:00pm Fri 25 Sep, exchange time.", with the year when it is not today's year.
QString LastTradeNote(const QDateTime& lastTrade, const QDate& today);

// "No open price from the source.", naming every figure the quote did not give; empty when it gave all.
QString NotGivenNote(const QuoteRecord& quote);

// The code cell's whole note, one line each, in this order: why the prices are old (staleNote, empty while
// they are fresh); the time of the last trade; what the source did not give; and "demo price" when the
// demo source made the prices up. Whatever else a row has to say goes after these.
QString CodeNote(const EntryQuote& quote, const QString& staleNote, bool demo, const QDate& today);
