#pragma once

#include "core/ChartData.h"

#include <string>

// What the demo source knows of a code, with no network: made up, with the sample list's company and currency
// when the list holds the code.
ChartDetails DemoDetails(const std::string& code);

// A made-up chart of a code over a range up to now: a random walk seeded by the code and the range alone, on
// a market that trades on weekdays in UTC (pre-market 04:00, open 09:30 to 16:00, after hours to 20:00), with
// a bar for every step of the range's interval that has begun by now. Its details are DemoDetails'.
ChartAnswer DemoChart(const std::string& code, ChartRange range, const QDateTime& now);
