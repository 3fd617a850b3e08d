#pragma once

// Alignment codes as the classic grid numbers them, for a column's text and a cell's picture: three across
// (left, centre, right) of three down (top, centre, bottom), then general alignment.
enum GridAlignment : int {
    GridAlignLeftTop = 0,
    GridAlignLeftCentre = 1,
    GridAlignLeftBottom = 2,
    GridAlignCentreTop = 3,
    GridAlignCentreCentre = 4,
    GridAlignCentreBottom = 5,
    GridAlignRightTop = 6,
    GridAlignRightCentre = 7,
    GridAlignRightBottom = 8,
    GridAlignGeneral = 9, // text to the left, numbers to the right
};
