#pragma once

#include "quoteservice/QuoteSource.h"

#include <httplib.h>

#include <string>

// The one route of the CSV protocol (core/QuoteProtocol.h): its path as the HTTP library's pattern.
std::string QuoteRoutePattern();

// The source's answer for the code the request asks for: the quote line, with the time it was had as
// Last-Modified, or the error status with its one-line reason.
void AnswerFromSource(QuoteSource& source, const httplib::Request& request, httplib::Response& response);
