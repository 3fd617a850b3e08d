#pragma once

#include "core/QuoteRecord.h"
#include "quotes/PictureBox.h"
#include "quotes/QuoteEndpoint.h"
#include "watchlist/GridControl.h"

#include <QPointer>
#include <functional>

// What a refresh works on, handed over by the window. The refresh keeps its own copy, so the window may
// go away while a download pumps messages: a widget that has been destroyed, or unloaded() answering
// true, stops the refresh at its next step. unloaded must stay safe to call after the window is gone.
struct RefreshTarget {
    QPointer<GridControl> grid;
    QPointer<PictureBox> bar;
    std::function<bool()> unloaded;
    // Where the quotes come from; its prefetch, when it has one, is handed the list's codes before the first
    // row is asked, so the service fetches ahead.
    QuoteEndpoint endpoint;
};

// Told of each fresh quote once its row shows it (never of a stale one), with the row as it is then.
using FreshQuoteHook = std::function<void(int row, const QuoteRecord& quote)>;

// Fetches a quote for every row with a code and writes it into the row, advancing the bar row by row and
// ending with "Update Complete" at 100. The hourglass shows meanwhile. A quote that is not whole and
// well-formed leaves the row's prices as they were and greys its code, with the reason, until a good quote
// comes; the bar's tooltip then counts the codes not updated. A figure the quote did not give is left an
// empty cell, and without a change the row's arrow, colours and move are cleared. Once a request has timed
// out or been refused, the run's later requests get a short allowance. Rows are addressed by index: a row
// that no longer holds the code it was fetched for when the quote arrives is left alone.
void RefreshWatchList(RefreshTarget target, const FreshQuoteHook& freshQuote = {});
