#pragma once

#include "core/EntryQuote.h"

#include <QPixmap>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// Picture, its place, the text colour, the tooltip and data of the program's own: most cells have none, so
// they live apart from the value. None of it is written to the list file.
struct CellStyle {
    QPixmap picture;
    int pictureAlignment = 1;
    std::optional<std::uint32_t> foreColor;
    QString toolTip;
    QVariant data;
};

// One cell: its value (QString, double, or invalid when empty) and, when set, its style.
struct GridCell {
    QVariant value;
    std::unique_ptr<CellStyle> style;
};

// A data row's cells and, once it has been asked for, its quote.
struct GridRow {
    std::vector<GridCell> cells;
    std::unique_ptr<EntryQuote> quote;
};
using GridRows = std::deque<GridRow>;
