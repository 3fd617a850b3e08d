#pragma once

#include <QDateTime>
#include <optional>
#include <string>

// A figure in whole units of its last decimal place: {1234, 2} is 12.34.
struct LineFigure {
    long long units = 0;
    int decimals = 0;

    // The value rounded to that many decimals, so float noise rounds away once.
    static LineFigure Of(double value, int decimals);
};

// What one quote line says; a figure left empty is one the source did not give.
struct QuoteLineFigures {
    std::string code; // written between quote marks as it is: no quote mark, comma or line break
    std::optional<LineFigure> last;
    std::optional<LineFigure> change;
    std::optional<LineFigure> open;
    std::optional<LineFigure> high;
    std::optional<LineFigure> low;
    std::optional<long long> volume;
    // The date and time of the last trade as the exchange's clock read them; invalid when not given.
    QDateTime lastTrade;
};

// The line in the protocol's field order (core/QuoteProtocol.h), CR LF included: a figure not given is N/A,
// the change always carries its sign, the date and time read "6/4/2024" and "4:00pm".
std::string QuoteLine(const QuoteLineFigures& figures);
