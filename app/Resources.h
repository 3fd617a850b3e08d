#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

// The pictures, pointer and icon compiled into the program.
QPixmap DeletePicture();        // 19 x 19, a black X on white
QPixmap UpArrowPicture();       // 10 x 14, green, transparent around it
QPixmap DownArrowPicture();     // 10 x 14, red, transparent around it
QPixmap BellPicture();          // 12 x 13, a yellow bell, transparent around it
QPixmap AdvertisementPicture(); // 709 x 425
QCursor HandCursor();           // pointing hand, the fingertip is the hot spot
QIcon ApplicationIcon();        // 16, 24, 32 and 48 pixels
