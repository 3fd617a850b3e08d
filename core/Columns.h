#pragma once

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

// How a column is laid out: header text, width in twips, alignment code, number format ("" none).
struct ColumnDesign {
    const char* header;
    int widthTwips;
    int alignmentCode;
    const char* numberFormat;
};

namespace ColumnLayout {
constexpr const char* Price = "#,##0.0#";
constexpr int Centred = 4;
constexpr int General = 9; // text to the left, numbers to the right
} // namespace ColumnLayout

// Indexed by WatchColumn.
inline constexpr std::array<ColumnDesign, ColumnCount> ColumnTable = {{
    {"", 285, ColumnLayout::General, ""},
    {"Code", 1020, ColumnLayout::Centred, ""},
    {"Last", 1020, ColumnLayout::Centred, ColumnLayout::Price},
    {"Change", 1020, ColumnLayout::Centred, ColumnLayout::Price},
    {"% Move", 1020, ColumnLayout::Centred, ""},
    {"Open", 1020, ColumnLayout::Centred, ColumnLayout::Price},
    {"High", 1020, ColumnLayout::Centred, ColumnLayout::Price},
    {"Low", 1020, ColumnLayout::Centred, ColumnLayout::Price},
    {"Close", 1020, ColumnLayout::Centred, ColumnLayout::Price},
    {"Volume", 1545, ColumnLayout::Centred, ColumnLayout::Price},
}};
