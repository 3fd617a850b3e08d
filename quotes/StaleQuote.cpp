#include "StaleQuote.h"

#include "core/Columns.h"
#include "quotes/QuoteHost.h"

#include <QCoreApplication>

namespace {

QString timeText(const QDateTime& time, const QDateTime& now) {
    return time.date() == now.date() ? time.toString(QStringLiteral("HH:mm"))
                                     : time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The alert's line rides on the code cell's own data, so it moves with its row and outlives each quote's
// note.
QString alertLine(const GridControl& grid, int row) {
    return grid.CellData(row, CodeColumn).toString();
}

// The code's note without its alert line: what the last quote said.
QStringList quoteLines(const GridControl& grid, int row) {
    QStringList lines = grid.CellToolTip(row, CodeColumn).split(u'\n', Qt::SkipEmptyParts);
    const QString alert = alertLine(grid, row);
    if (!alert.isEmpty() && !lines.isEmpty() && lines.last() == alert)
        lines.removeLast();
    return lines;
}

void showLines(GridControl& grid, int row, QStringList lines) {
    const QString alert = alertLine(grid, row);
    if (!alert.isEmpty())
        lines << alert;
    grid.SetCellToolTip(row, CodeColumn, lines.join(u'\n'));
}

// Every note on the code cell goes through here, so the tooltip and what a screen reader says stay one.
// Prices the demo source made up say so, after the reason they are old when there is one; an alert that
// fired comes last.
void showNote(GridControl& grid, int row, const EntryQuote& quote, const QString& note) {
    QStringList lines;
    if (!note.isEmpty())
        lines << note;
    if (DemoPrices() && quote.quotedAt.isValid())
        lines << QCoreApplication::translate("Refresh", "demo price");
    showLines(grid, row, lines);
}

constexpr int BellAlignment = 1; // left, centred in height: the code stays centred beside it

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

bool IsQuoteStale(const GridControl& grid, int row) {
    return grid.HasEntry(row) && grid.Quote(row).stale;
}

void ShowAlertMark(GridControl& grid, int row, const QPixmap& bell, const QString& line) {
    if (!grid.HasEntry(row))
        return;
    const QStringList lines = quoteLines(grid, row);
    grid.SetCell(GridControl::CellPicture, row, CodeColumn, bell);
    grid.SetCell(GridControl::CellPictureAlignment, row, CodeColumn, BellAlignment);
    grid.SetCellData(row, CodeColumn, line);
    showLines(grid, row, lines);
}

void ClearAlertMark(GridControl& grid, int row) {
    if (!HasAlertMark(grid, row))
        return;
    const QStringList lines = quoteLines(grid, row);
    grid.SetCell(GridControl::CellPicture, row, CodeColumn, QVariant());
    grid.SetCellData(row, CodeColumn, QVariant());
    showLines(grid, row, lines);
}

bool HasAlertMark(const GridControl& grid, int row) {
    return grid.HasEntry(row) &&
           !grid.Cell(GridControl::CellPicture, row, CodeColumn).value<QPixmap>().isNull();
}
