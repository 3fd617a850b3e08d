#pragma once

#include <cstdint>

// To the nearest whole number, ties to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Throws OverflowError when the result lies outside -32768..32767 (or the value is not a number).
std::int16_t RoundToInt16(double value);

// To the given number of decimal places, a value exactly halfway going to the even last digit.
double RoundToPlaces(double value, int places);
