#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// "Tue, 05 Jun 2006 16:10:00 GMT", independent of the locale.
std::string HttpDate(std::time_t when);

// %XX sequences become their byte; anything else, "+" and malformed escapes included, stays as it is.
std::string PercentDecoded(std::string_view text);

// Everything after the first "symbols=" parameter of the target's query, decoded. The client sends the symbol
// unescaped and last, so a symbol may hold "&" or a blank; an absent parameter gives the empty symbol.
std::string SymbolFromTarget(std::string_view target);

// The head of one request, as it came off the wire.
struct RequestHead {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;

    std::string Path() const;
    std::string Symbol() const { return SymbolFromTarget(target); }
    std::string Header(std::string_view name) const;
    // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only with "Connection: keep-alive".
    bool WantsKeepAlive() const;
    // The head again, with blanks in the target escaped so that a strict parser takes it.
    std::string Normalised() const;
};

// Reads the request line and header lines of a head (without its blank line). The target is everything
// between the first and the last blank of the request line, so an unescaped blank in a symbol survives.
std::optional<RequestHead> ParseRequestHead(std::string_view head);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
