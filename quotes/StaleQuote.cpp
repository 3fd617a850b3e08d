#include "StaleQuote.h"

#include "common/Colours.h"
#include "core/Columns.h"
#include "quotes/QuoteHost.h"

#include <exception>

namespace {

constexpr uint StaleColour = 0x808080; // grey

QString timeText(const QDateTime& time, const QDateTime& now) {
    return time.date() == now.date() ? time.toString(QStringLiteral("HH:mm"))
                                     : time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Every note on the code cell goes through here, so the tooltip and what a screen reader says stay one.
// Prices the demo source made up say so, after the reason they are old when there is one.
void showNote(GridControl& grid, int row, const QString& note) {
    QStringList lines;
    if (!note.isEmpty())
        lines << note;
    if (DemoPrices() && grid.CellData(row, CodeColumn).toDateTime().isValid())
        lines << QStringLiteral("demo price");
    grid.SetCellToolTip(row, CodeColumn, lines.join(u'\n'));
}

} // namespace

QString StaleNote(const QString& reason, const QDateTime& at, const QDateTime& lastGood, bool hasPrices) {
    if (lastGood.isValid())
        return QStringLiteral("No quote at %1: %2. Prices from %3.")
            .arg(timeText(at, at), reason, timeText(lastGood, at));
    if (hasPrices)
        return QStringLiteral("No quote at %1: %2. Prices from the saved list.")
            .arg(timeText(at, at), reason);
    return QStringLiteral("No quote yet: %1.").arg(reason);
}

void MarkQuoteStale(GridControl& grid, int row, const QString& reason, const QDateTime& at) {
    try {
        const QDateTime lastGood = grid.CellData(row, CodeColumn).toDateTime();
        const bool hasPrices = grid.Value(row, LastColumn).isValid();
        grid.SetCell(GridControl::CellForeColor, row, CodeColumn, StaleColour);
        showNote(grid, row, StaleNote(reason, at, lastGood, hasPrices));
    } catch (const std::exception&) {
        // A row that went away needs no mark.
    }
}

void MarkQuoteFresh(GridControl& grid, int row, const QDateTime& at) {
    try {
        grid.SetCellData(row, CodeColumn, at);
        if (IsQuoteStale(grid, row))
            grid.SetCell(GridControl::CellForeColor, row, CodeColumn, uint(ColourValue::WindowText));
        showNote(grid, row, QString());
    } catch (const std::exception&) {
    }
}

bool IsQuoteStale(const GridControl& grid, int row) {
    return grid.Cell(GridControl::CellForeColor, row, CodeColumn).toUInt() == StaleColour;
}
