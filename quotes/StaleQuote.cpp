#include "StaleQuote.h"

#include "Colours.h"

#include <exception>

namespace {

constexpr uint StaleColour = 0x808080; // grey
constexpr int CodeColumn = 1;
const QString StaleToolTip =
    QStringLiteral("Could not fetch a quote for this code; showing the last prices.");

} // namespace

void MarkQuoteStale(GridControl& grid, int row, bool stale) {
    try {
        if (stale) {
            grid.SetCell(GridControl::CellForeColor, row, CodeColumn, StaleColour);
            grid.SetCellToolTip(row, CodeColumn, StaleToolTip);
        } else if (IsQuoteStale(grid, row)) {
            grid.SetCell(GridControl::CellForeColor, row, CodeColumn, uint(ColourValue::WindowText));
            grid.SetCellToolTip(row, CodeColumn, QString());
        }
    } catch (const std::exception&) {
        // A row that went away needs no mark.
    }
}

bool IsQuoteStale(const GridControl& grid, int row) {
    return grid.Cell(GridControl::CellForeColor, row, CodeColumn).toUInt() == StaleColour;
}
