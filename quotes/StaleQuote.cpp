#include "StaleQuote.h"

#include "Colours.h"

#include <exception>

namespace {

constexpr uint StaleColour = 0x808080; // grey

} // namespace

void MarkQuoteStale(GridControl& grid, int row, bool stale) {
    try {
        if (stale)
            grid.SetCell(GridControl::CellForeColor, row, 1, StaleColour);
        else if (IsQuoteStale(grid, row))
            grid.SetCell(GridControl::CellForeColor, row, 1, uint(ColourValue::WindowText));
    } catch (const std::exception&) {
        // A row that went away needs no mark.
    }
}

bool IsQuoteStale(const GridControl& grid, int row) {
    return grid.Cell(GridControl::CellForeColor, row, 1).toUInt() == StaleColour;
}
