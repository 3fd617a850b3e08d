#pragma once

#include "core/GridAlignment.h"

#include <QtGlobal>
#include <array>

// The watch list's columns, in the order the grid shows them and the list file keeps them.
enum WatchColumn : int {
    DeleteColumn, // the picture that removes the row
    CodeColumn,
    LastColumn,
    ChangeColumn,
    MoveColumn, // the percentage move, as text
    OpenColumn,
    HighColumn,
    LowColumn,
    CloseColumn,
    VolumeColumn,
    ColumnCount
};

// How a column is laid out: header text (translated where it is shown), width in twips, alignment code,
// number format ("" none).
struct ColumnDesign {
    const char* header;
    int widthTwips;
    GridAlignment alignmentCode;
    const char* numberFormat;
};

namespace ColumnLayout {
constexpr const char* Price = "#,##0.0#";
// A price as exact as its number, up to eight decimals: for prices that trade in more than two.
constexpr const char* ExactPrice = "#,##0.0#######";
} // namespace ColumnLayout

// Indexed by WatchColumn.
inline constexpr std::array<ColumnDesign, ColumnCount> ColumnTable = {{
    {"", 285, GridAlignGeneral, ""},
    {QT_TRANSLATE_NOOP("WatchList", "Code"), 1020, GridAlignCentreCentre, ""},
    {QT_TRANSLATE_NOOP("WatchList", "Last"), 1020, GridAlignCentreCentre, ColumnLayout::Price},
    {QT_TRANSLATE_NOOP("WatchList", "Change"), 1020, GridAlignCentreCentre, ColumnLayout::Price},
    {QT_TRANSLATE_NOOP("WatchList", "% Move"), 1020, GridAlignCentreCentre, ""},
    {QT_TRANSLATE_NOOP("WatchList", "Open"), 1020, GridAlignCentreCentre, ColumnLayout::Price},
    {QT_TRANSLATE_NOOP("WatchList", "High"), 1020, GridAlignCentreCentre, ColumnLayout::Price},
    {QT_TRANSLATE_NOOP("WatchList", "Low"), 1020, GridAlignCentreCentre, ColumnLayout::Price},
    {QT_TRANSLATE_NOOP("WatchList", "Close"), 1020, GridAlignCentreCentre, ColumnLayout::Price},
    {QT_TRANSLATE_NOOP("WatchList", "Volume"), 1545, GridAlignCentreCentre, ColumnLayout::Price},
}};

// The number format a column's figures are written in. With exactPrices (the program's own service, whose
// prices carry the decimals they trade in) the price columns show as many decimals as a price has; volume
// keeps its format.
constexpr const char* ColumnNumberFormat(WatchColumn column, bool exactPrices) {
    const bool price = ColumnTable[column].numberFormat == ColumnLayout::Price && column != VolumeColumn;
    return price && exactPrices ? ColumnLayout::ExactPrice : ColumnTable[column].numberFormat;
}
