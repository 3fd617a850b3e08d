#pragma once

#include <ctime>
#include <string>
#include <string_view>

// "Tue, 05 Jun 2006 16:10:00 GMT", independent of the locale.
std::string HttpDate(std::time_t when);

// %XX sequences become their byte; anything else, "+" and malformed escapes included, stays as it is.
std::string PercentDecoded(std::string_view text);

// Everything after the first "symbols=" parameter of the target's query, decoded. The client sends the symbol
// last, so a symbol may hold "&"; an absent parameter gives the empty symbol.
std::string SymbolFromTarget(std::string_view target);
