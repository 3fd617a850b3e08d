#pragma once

#include "core/ChartData.h"

#include <QDateTime>
#include <QString>

class ChartFigures;

// What the details label says of a code, one line each: its name; whether its prices are the demo's, its
// exchange, currency, type and the market's state by the schedule; the day's figures as the grid shows them.
// exchangeNow is the exchange's clock (held as UTC).
QString DetailsText(const ChartDetails& details, const ChartFigures& figures, const QDateTime& exchangeNow);

// The code's name (the reply's long name, else its short one), else the code.
QString DisplayName(const ChartDetails& details);
