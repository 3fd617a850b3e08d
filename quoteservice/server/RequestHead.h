#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The head of one request, as it came off the wire.
struct RequestHead {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;

    std::string Path() const;
    std::string Symbol() const;
    std::string Header(std::string_view name) const;
    // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only with "Connection: keep-alive".
    bool WantsKeepAlive() const;
    // The head again, with blanks in the target escaped so that a strict parser takes it.
    std::string Normalised() const;
};

// Reads the request line and header lines of a head (without its blank line). The target is everything
// between the first and the last blank of the request line, so an unescaped blank in a symbol survives.
std::optional<RequestHead> ParseRequestHead(std::string_view head);
