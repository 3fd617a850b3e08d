#pragma once

#include "quoteservice/QuoteSource.h"

#include <httplib.h>

// The one route of the CSV protocol, /download/quotes.csv?...&symbols=CODE: its path, and the path as the
// HTTP library's pattern.
inline constexpr const char* QuotePath = "/download/quotes.csv";
inline constexpr const char* QuoteRoutePattern = R"(/download/quotes\.csv)";

// The source's answer for the code the request asks for: the quote line, with the time it was had as
// Last-Modified, or the error status with its one-line reason.
void AnswerFromSource(QuoteSource& source, const httplib::Request& request, httplib::Response& response);
