#include "QuoteLine.h"

#include "core/QuoteProtocol.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

std::string FigureText(const LineFigure& figure) {
    const bool negative = figure.units < 0;
    const auto magnitude = static_cast<unsigned long long>(negative ? -figure.units : figure.units);
    unsigned long long scale = 1;
    for (int i = 0; i < figure.decimals; ++i) {
        scale *= 10;
    }
    std::string text = std::to_string(magnitude / scale);
    if (figure.decimals > 0) {
        const auto fraction = std::to_string(magnitude % scale);
        text +=
            "." + std::string(static_cast<std::size_t>(figure.decimals) - fraction.size(), '0') + fraction;
    }
    return (negative ? "-" : "") + text;
}

std::string FigureOrNa(const std::optional<LineFigure>& figure) {
    return figure ? FigureText(*figure) : "N/A";
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string DateText(const QDate& day) {
    return std::to_string(day.month()) + "/" + std::to_string(day.day()) + "/" + std::to_string(day.year());
}

std::string TimeText(const QTime& clock) {
    const int hour = clock.hour() % 12 == 0 ? 12 : clock.hour() % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d%s", hour, clock.minute(), clock.hour() < 12 ? "am" : "pm");
    return text;
}

} // namespace

LineFigure LineFigure::Of(double value, int decimals) {
    return {std::llround(value * std::pow(10.0, decimals)), decimals};
}

std::string QuoteLine(const QuoteLineFigures& figures) {
    using namespace QuoteProtocol;
    const bool traded = figures.lastTrade.isValid();
    std::array<std::string, FieldCount> fields;
    fields[CodeField] = Quoted(figures.code);
    fields[LastField] = FigureOrNa(figures.last);
    fields[DateField] = Quoted(traded ? DateText(figures.lastTrade.date()) : "N/A");
    fields[TimeField] = Quoted(traded ? TimeText(figures.lastTrade.time()) : "N/A");
    fields[ChangeField] = figures.change && figures.change->units >= 0 ? "+" + FigureText(*figures.change)
                                                                       : FigureOrNa(figures.change);
    fields[OpenField] = FigureOrNa(figures.open);
    fields[HighField] = FigureOrNa(figures.high);
    fields[LowField] = FigureOrNa(figures.low);
    fields[VolumeField] = figures.volume ? std::to_string(*figures.volume) : "N/A";
    std::string line = fields[0];
    for (std::size_t field = 1; field < fields.size(); ++field) {
        line += "," + fields[field];
    }
    return line + "\r\n";
}
