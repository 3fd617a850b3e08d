#include "ChartFigures.h"

#include "core/ChartData.h"
#include "core/Columns.h"

#include <QLocale>
#include <cmath>

namespace {

// A price without a usable hint shows at least these decimals; none shows more than the most.
constexpr int FewestDecimals = 2;
constexpr int MostDecimals = 8;

double Rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return std::isfinite(rounded) ? rounded : value;
}

bool ExactIn(double value, int decimals) {
    return Rounded(value, decimals) == Rounded(value, MostDecimals);
}

// The reply's hint when it gave one, else the fewest decimals that write the day's price and previous close
// as exactly as the most do.
int TradedDecimals(const ChartDetails& details) {
    if (details.priceHint >= 0) {
        return std::min(details.priceHint, MostDecimals);
    }
    int decimals = FewestDecimals;
    const auto exact = [&](const std::optional<double>& value) {
        return !value || ExactIn(*value, decimals);
    };
    while (decimals < MostDecimals && !(exact(details.last) && exact(details.previousClose))) {
        ++decimals;
    }
    return decimals;
}

} // namespace

ChartFigures::ChartFigures()
    : decimals_(FewestDecimals), price_(QString::fromLatin1(ColumnNumberFormat(LastColumn, true))),
      volume_(QString::fromLatin1(ColumnNumberFormat(VolumeColumn, true))) {}

ChartFigures::ChartFigures(const ChartDetails& details) : ChartFigures() {
    decimals_ = TradedDecimals(details);
}

QString ChartFigures::Price(double value) const {
    return price_.Apply(Rounded(value, decimals_));
}

QString ChartFigures::Size(double change) const {
    return Price(std::fabs(change));
}

QString ChartFigures::Volume(double value) const {
    return volume_.Apply(value);
}

QString ChartFigures::Percent(double value) const {
    return QLocale().toString(std::fabs(value), 'f', 1) + QStringLiteral(" %");
}
