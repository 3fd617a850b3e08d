#pragma once

#include "core/GridAlignment.h"

#include <Qt>

// The Qt alignment of a GridAlignment code; the codes come as int, as a cell property carries them.

// Where a cell's text goes; general alignment puts text left and numbers right.
Qt::Alignment TextAlignment(int code, bool isNumber);

// Where a cell's picture goes; a code outside GridAlignLeftTop to GridAlignRightBottom places it left-centre.
Qt::Alignment PictureAlignment(int code);
