#include "StaleQuote.h"

#include "core/Columns.h"
#include "quotes/QuoteHost.h"

#include <QCoreApplication>

namespace {

QString timeText(const QDateTime& time, const QDateTime& now) {
    return time.date() == now.date() ? time.toString(QStringLiteral("HH:mm"))
                                     : time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Every note on the code cell goes through here, so the tooltip and what a screen reader says stay one.
// Prices the demo source made up say so, after the reason they are old when there is one.
void showNote(GridControl& grid, int row, const EntryQuote& quote, const QString& note) {
    QStringList lines;
    if (!note.isEmpty())
        lines << note;
    if (DemoPrices() && quote.quotedAt.isValid())
        lines << QCoreApplication::translate("Refresh", "demo price");
    grid.SetCellToolTip(row, CodeColumn, lines.join(u'\n'));
}

} // namespace

QString StaleNote(const QString& reason, const QDateTime& at, const QDateTime& lastGood, bool hasPrices) {
    if (lastGood.isValid())
        return QCoreApplication::translate("Refresh", "No quote at %1: %2. Prices from %3.")
            .arg(timeText(at, at), reason, timeText(lastGood, at));
    if (hasPrices)
        return QCoreApplication::translate("Refresh", "No quote at %1: %2. Prices from the saved list.")
            .arg(timeText(at, at), reason);
    return QCoreApplication::translate("Refresh", "No quote yet: %1.").arg(reason);
}

void MarkQuoteStale(GridControl& grid, int row, const QString& reason, const QDateTime& at) {
    if (!grid.HasEntry(row))
        return;
    EntryQuote quote = grid.Quote(row);
    quote.stale = true;
    quote.staleReason = reason;
    grid.SetQuote(row, quote);
    const bool hasPrices = grid.Value(row, LastColumn).isValid();
    showNote(grid, row, quote, StaleNote(reason, at, quote.quotedAt, hasPrices));
}

void MarkQuoteFresh(GridControl& grid, int row, const QuoteRecord& record, const QDateTime& at) {
    if (!grid.HasEntry(row))
        return;
    const EntryQuote quote{record, at, false, {}, {}};
    grid.SetQuote(row, quote);
    showNote(grid, row, quote, QString());
}
