#pragma once

#include "core/ChartData.h"
#include "quoteservice/QuoteSource.h"

#include <string>
#include <string_view>

// Everything the live source knows about the chart endpoint's requests and replies. The endpoint is
// unofficial and may change; what it sends is checked here, and a reply that does not fit is said to be so.

extern const char* const DefaultChartUrl;

// The chart endpoint's base address: the setting when given, else PELLORY_CHART_URL, else the public one.
std::string ChartBaseUrl(const std::string& setting);

// "host" or "host:port" of an address, for reasons the user reads.
std::string HostOfUrl(std::string_view url);

// The code as the endpoint knows it today: a few exchanges changed their suffix since the catalogue was made.
std::string ChartSymbol(std::string_view code);

// Whether the code can be asked for and written back into a quote line unchanged.
bool IsAskableCode(std::string_view code);

// base + the percent-encoded chart symbol + the query for one day's prices.
std::string ChartRequestUrl(std::string_view base, std::string_view code);
// base + the percent-encoded chart symbol + the query for the bars of a range.
std::string ChartRangeRequestUrl(std::string_view base, std::string_view code, ChartRange range);

// The answer for a reply the endpoint gave with that HTTP status: the quote line of the code as it was asked
// for, or 404/502/503 with a reason line (PlainReasons.h) whose details name the host. The day's open, high,
// low and volume come from the reply's day figures, else from its bars on the exchange's date of the last
// trade; a figure neither gives is "N/A". A last trade more than 10 days before the start of the session
// the reply names is answered 404: the code is halted, suspended or delisted.
SourceAnswer MapChartReply(const std::string& code, long httpStatus, std::string_view body,
                           const std::string& host);

// 404 for a code the endpoint cannot be asked for.
SourceAnswer UnknownCodeAnswer(const std::string& code);
