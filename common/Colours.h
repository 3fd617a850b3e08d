#pragma once

#include <QColor>
#include <cstdint>

// Colour values as the window stores them: 24-bit blue-green-red, or 0x80000000 plus a system colour index.
namespace ColourValue {
constexpr std::uint32_t Green = 0x008000;
constexpr std::uint32_t Red = 0x0000FF;
constexpr std::uint32_t Blue = 0xC00000;
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t ButtonFace = 0x8000000F;
constexpr std::uint32_t Highlight = 0x8000000D;
constexpr std::uint32_t WindowText = 0x80000008;
} // namespace ColourValue

// The colour a value stands for; system colours come from the application's palette.
QColor ColourFromValue(std::uint32_t value);
