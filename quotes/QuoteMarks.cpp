#include "QuoteMarks.h"

#include "core/Columns.h"
#include "watchlist/CodeNote.h"

namespace {

// Which way a figure went; none keeps the way it went last.
QuoteMove moveOf(double figure, QuoteMove last) {
    if (figure > 0) {
        return QuoteMove::Up;
    }
    if (figure < 0) {
        return QuoteMove::Down;
    }
    return last;
}

} // namespace

void MarkQuoteStale(GridControl& grid, int row, const QString& reason, const QDateTime& at) {
    if (!grid.HasEntry(row)) {
        return;
    }
    EntryQuote quote = grid.Quote(row);
    quote.stale = true;
    quote.staleReason = reason;
    quote.staleAt = at;
    quote.hadPrices = grid.Value(row, LastColumn).isValid();
    grid.SetQuote(row, quote);
}

void MarkQuoteFresh(GridControl& grid, int row, const QuoteRecord& record, double percentage,
                    const QDateTime& at, bool demo, const std::optional<ChartDetails>& details) {
    if (!grid.HasEntry(row)) {
        return;
    }
    const EntryQuote last = grid.Quote(row);
    EntryQuote quote;
    quote.lastGood = record;
    quote.quotedAt = at;
    quote.lastTrade = record.LastTrade;
    quote.demo = demo;
    // Without a change there is no move to show, and an old arrow would tell of one.
    quote.change = record.ChangeMissing() ? QuoteMove::None : moveOf(record.Change, last.change);
    quote.percentage = record.ChangeMissing() ? QuoteMove::None : moveOf(percentage, last.percentage);
    quote.alertLine = last.alertLine;
    quote.name = details ? details->name : last.name;
    quote.currency = details ? details->currency : last.currency;
    grid.SetQuote(row, quote);
}

void MarkSavedPricesStale(GridControl& grid, const QDateTime& written) {
    const QString note = SavedListNote(written);
    for (int row = 1; row < grid.Rows(); ++row) {
        if (!grid.Value(row, LastColumn).isValid()) {
            continue;
        }
        EntryQuote quote = grid.Quote(row);
        quote.stale = true;
        quote.staleReason = note;
        quote.staleAt = QDateTime();
        grid.SetQuote(row, quote);
    }
}
