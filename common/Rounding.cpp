#include "Rounding.h"

#include "common/Errors.h"

#include <cmath>

std::int16_t RoundToInt16(double value) {
    const double rounded = std::nearbyint(value); // the default rounding mode sends ties to even
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        throw OverflowError("value does not fit a 16-bit whole number");
    }
    return static_cast<std::int16_t>(rounded);
}

double RoundToPlaces(double value, int places) {
    const double scale = std::pow(10.0, places);
    const double scaled = value * scale;
    if (!std::isfinite(scaled)) {
        return value;
    }
    return std::nearbyint(scaled) / scale;
}
