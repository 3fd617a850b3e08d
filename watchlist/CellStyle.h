#pragma once

#include "core/GridAlignment.h"

#include <QPixmap>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Picture, its place, the text colour, the tooltip and data of the program's own: most cells have none, so
// they live apart from the values the list keeps. None of it is written to the list file.
struct CellStyle {
    QPixmap picture;
    int pictureAlignment = GridAlignLeftCentre;
    std::optional<std::uint32_t> foreColor;
    QString toolTip;
    QVariant data;
};

// The styles of one row's cells by column; empty until a cell of the row is styled.
using RowStyles = std::vector<std::unique_ptr<CellStyle>>;
