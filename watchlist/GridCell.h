#pragma once

#include <QPixmap>
#include <QVariant>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// Picture, its place and the text colour: most cells have none, so they live apart from the value.
struct CellStyle {
    QPixmap picture;
    int pictureAlignment = 1;
    std::optional<std::uint32_t> foreColor;
};

// One cell: its value (QString, double, or invalid when empty) and, when set, its style.
struct GridCell {
    QVariant value;
    std::unique_ptr<CellStyle> style;
};

using GridRow = std::vector<GridCell>;
using GridRows = std::deque<GridRow>;
