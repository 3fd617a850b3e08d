#pragma once

#include <QtGlobal>

// The move of the price against the previous close (Last - Change), in percent of that close's size, so it
// has the change's sign; to three places with halves to the even digit. Throws OverflowError when the
// previous close is 0 or the result is not finite.
double PercentageMove(double last, double change);

// How far a refresh has come at a row: row / (rowCount - 1) * 100, rounded to a whole number with halves
// to even. Throws OverflowError when there are no data rows or the result does not fit 16 bits.
qint16 ProgressPercent(int row, int rowCount);
