#pragma once

#include <QRect>

// The window and the grid are designed in twips; fifteen make one logical pixel, and Qt scales that for
// HiDPI.
constexpr int TwipsPerPixel = 15;

// To the nearest pixel, half a pixel up, so a width never loses most of a pixel to truncation.
constexpr int PixelsFromTwips(int twips) {
    return (twips + TwipsPerPixel / 2) / TwipsPerPixel;
}

constexpr QRect RectFromTwips(int left, int top, int width, int height) {
    return QRect(PixelsFromTwips(left), PixelsFromTwips(top), PixelsFromTwips(width),
                 PixelsFromTwips(height));
}
