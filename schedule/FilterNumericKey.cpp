#include "FilterNumericKey.h"

namespace {
constexpr qint16 Backspace = 8;
constexpr qint16 DigitZero = 48;
constexpr qint16 Colon = 58;
} // namespace

void FilterNumericKey(qint16& keyCode, QLineEdit*) {
    if (keyCode != Backspace && (keyCode < DigitZero || keyCode > Colon)) {
        keyCode = 0;
    }
}
