#pragma once

#include "core/ChartData.h"

#include <QString>

class ChartFigures;

// The sentences that tell a chart in words: the readout of one bar, the summary of the range, and the time
// of a bar in the table. Times are the exchange's.

// "Fri 13 Dec 15:30: open 321.1, high 322.0, low 320.5, close 321.66, volume 1,234,567.0; up 1.2 (0.4 %)
// since the previous close". Against the day's base on one day, else the range's first close.
QString ReadoutText(const ChartBars& chart, int index, const ChartFigures& figures);

// "Up 2.2 % over 5 days, from 321.66 to 328.88 USD; high 329.44 on Fri 13 Dec, low 319.35 on Thu 12 Dec."
// "No prices for this range." when nothing is drawn.
QString SummaryText(const ChartBars& chart, const ChartFigures& figures);

// "2024-12-13 15:30" for bars shorter than a day, "2024-12-13" otherwise.
QString TableTimeText(const ChartBars& chart, const ChartBar& bar);

// Whether the chart's bars are shorter than a day: by the reply's granularity, else by the range asked.
bool IntradayBars(const ChartBars& chart);
