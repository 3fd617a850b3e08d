#pragma once

#include <QString>

// A column's number format such as "#,##0.0#": "," asks for thousands grouping, each "0" after the point is
// a decimal always shown and each "#" one shown only when it is not a trailing zero. The empty format shows
// numbers as NumberToText does. Separators follow the user's locale.
class NumberFormat {
public:
    NumberFormat() = default;
    explicit NumberFormat(const QString& format); // throws ConversionError on a format it cannot read

    QString Apply(double value) const;

private:
    bool general_ = true;
    bool grouping_ = false;
    int minDecimals_ = 0;
    int maxDecimals_ = 0;
};
