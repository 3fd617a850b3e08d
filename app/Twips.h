#pragma once

#include <QRect>

// The window's layout is designed in twips; fifteen make one logical pixel, and Qt scales that for HiDPI.
constexpr int TwipsPerPixel = 15;

constexpr int PixelsFromTwips(int twips) {
    return twips / TwipsPerPixel;
}

constexpr QRect RectFromTwips(int left, int top, int width, int height) {
    return QRect(PixelsFromTwips(left), PixelsFromTwips(top), PixelsFromTwips(width),
                 PixelsFromTwips(height));
}
