#pragma once

#include "core/ChartData.h"
#include "core/QuoteRecord.h"
#include "watchlist/GridControl.h"

#include <QDateTime>
#include <optional>

// What the last ask brought, marked on the row's entry, from which the grid draws the row's look. A row
// whose quote could not be fetched keeps its last prices; it is marked stale, so its code is greyed and the
// user can tell they are old, and its code's note says why and since when. A good quote takes the mark
// away and is remembered with the row as its last good quote, with its time of last trade and whether the
// demo source made it up. A row that is no entry (gone, or the header row) is left alone.
void MarkQuoteStale(GridControl& grid, int row, const QString& reason, const QDateTime& at);
// percentage: the move the row shows, 0 when none could be worked out. The change's arrow and colour follow
// its sign and the move's colour the percentage's; a 0 keeps those of the last move, and a quote without a
// change takes them away. details: what the program's own service knows of the code, whose name and
// currency the row takes; without them the row keeps what it knew.
void MarkQuoteFresh(GridControl& grid, int row, const QuoteRecord& quote, double percentage,
                    const QDateTime& at, bool demo, const std::optional<ChartDetails>& details);

// At start every row with prices holds those of the saved list, however old: each is marked stale with
// "Prices from the saved list of <written>.", written being when the list file was written.
void MarkSavedPricesStale(GridControl& grid, const QDateTime& written);
