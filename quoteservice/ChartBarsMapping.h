#pragma once

#include "core/ChartData.h"

#include <optional>
#include <string>
#include <string_view>

// How the chart endpoint's reply for a code's range becomes the bars and details the chart window draws.
// Nothing is made up: a figure the reply lacks stays empty, a bar it lacks is not there.

// The answer for a reply the endpoint gave with that HTTP status: Bars or NoBars with the details, else the
// outcome with its plain sentence in reason. fetchedAt is the caller's to set.
ChartAnswer MapChartBars(const std::string& code, ChartRange range, long httpStatus, std::string_view body);

// The details of a code from the day reply its quote was made from (range=1d); none when the reply is not a
// whole chart reply.
std::optional<ChartDetails> MapDayDetails(const std::string& code, long httpStatus, std::string_view body);

// A chart answer that is not to be had: Unavailable, UnknownCode or RangeRefused with the plain sentence.
ChartAnswer ChartFailure(ChartAnswer::Outcome outcome, std::string_view sentence);

// The day figures of a chart's details (the last price, its change, the day's range, the previous close, the
// time of the last trade and the 52-week range) replaced by those of the code's day answer.
void TakeDayFigures(ChartDetails& details, const ChartDetails& day);
