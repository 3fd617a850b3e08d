#pragma once

#include "core/NumberFormat.h"

#include <QString>

struct ChartDetails;

// Writes one code's figures as the grid writes them from the program's own service: a price rounded to the
// decimals the code trades in and laid out in the price columns' format, a volume in the volume column's.
class ChartFigures {
public:
    ChartFigures();
    explicit ChartFigures(const ChartDetails& details);

    QString Price(double value) const;
    // A change without its sign, for sentences that say "up" or "down".
    QString Size(double change) const;
    QString Volume(double value) const;
    // The size of a move in percent, to one decimal: "0.4 %".
    QString Percent(double value) const;
    int Decimals() const { return decimals_; }

private:
    int decimals_;
    NumberFormat price_;
    NumberFormat volume_;
};
