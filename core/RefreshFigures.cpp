#include "RefreshFigures.h"

#include "common/Errors.h"
#include "common/Rounding.h"

#include <cmath>

double PercentageMove(double last, double change) {
    const double previousClose = last - change;
    const double move = last - previousClose;
    if (previousClose == 0.0) {
        throw OverflowError("no previous close to compare with");
    }
    // Against the close's size: a rise from a negative close (a future settled below zero) is still a rise.
    const double percentage = move / std::fabs(previousClose) * 100;
    if (!std::isfinite(percentage)) {
        throw OverflowError("the percentage move does not fit a number");
    }
    return RoundToPlaces(percentage, 3);
}

qint16 ProgressPercent(int row, int rowCount) {
    const int dataRows = rowCount - 1;
    if (dataRows == 0) {
        throw OverflowError("no data rows to count progress in");
    }
    return RoundToInt16(double(row) / dataRows * 100);
}
