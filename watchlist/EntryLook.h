#pragma once

#include "core/EntryQuote.h"

#include <QPixmap>
#include <cstdint>
#include <optional>

// The pictures a row's look is drawn with, handed to the grid once by the window.
struct LookPictures {
    QPixmap up;   // beside a rising change
    QPixmap down; // beside a falling change
    QPixmap bell; // beside the code while an alert's line is there
};

// What an entry says of the look of one of its cells; a part is empty where the entry has no say in it.
struct EntryLook {
    std::optional<QPixmap> picture; // an empty pixmap: the entry takes the picture away
    std::optional<int> pictureAlignment;
    std::optional<std::uint32_t> foreColor;
};

// The change cell's arrow and colour and the % move cell's colour from the way the figures last moved; the
// code cell's bell from the alert's line.
EntryLook LookOf(const EntryQuote& quote, int column, const LookPictures& pictures);
