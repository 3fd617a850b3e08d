#pragma once

#include "core/ChartData.h"

#include <QString>

// What the chart windows ask the program's own service through. Without a chart call (the list uses a quote
// host of its own, or the service could not start) a window asks nothing and shows `unavailable` instead.
struct ChartService {
    ChartCall chart;
    DetailsCall details;
    QString unavailable;
};
