#pragma once

#include <Qt>

// Alignment codes as the classic grid numbers them: 0 left-top, 1 left-centre, 2 left-bottom, 3 centre-top,
// 4 centre-centre, 5 centre-bottom, 6 right-top, 7 right-centre, 8 right-bottom; 9 is general alignment.

// Where a cell's text goes; general alignment puts text left and numbers right.
Qt::Alignment TextAlignment(int code, bool isNumber);

// Where a cell's picture goes; a code outside 0 to 8 places it left-centre.
Qt::Alignment PictureAlignment(int code);
