#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

// Reads the number at the start of a text: blanks, tabs and line feeds are ignored wherever they stand,
// "." is always the decimal point, reading stops at the first character that cannot continue the number.
// A text without a number at its start, or one whose magnitude no double can hold, gives 0. Never fails.
double NumberFromText(QStringView text);

// The shortest text of the number rounded to 15 significant digits, in the user's locale's decimal
// separator, with no thousands separator; exponent form ("1E+15", "1E-05") for very large or small values.
QString NumberToText(double value);

// A price as it trades: plain digits with as many decimals as it needs, at most 8, never an exponent
// ("0.00001234", "12.5", "10"); the user's locale's decimal separator, no thousands separator. Magnitudes
// from 1E+15 on, which no price reaches, are written as NumberToText writes them.
QString PriceText(double value);

// The same text with "." as the decimal point in every locale, for text that is stored and read back.
QString NumberToInvariantText(double value);

// Plain decimal digits, "-" before a negative, no leading blank.
QString WholeNumberText(std::int64_t value);
