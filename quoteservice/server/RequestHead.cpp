/*
 * Turns the raw text of an HTTP request head into its method, target, version and headers, answers
 * questions about them, and can write them back as text. Parsing yields a complete head or nothing
 * at all. The parsed strings are copies, so the text passed in need not outlive the result.
 */
#include "RequestHead.h"

#include "quoteservice/HttpText.h"

#include <algorithm>
#include <cctype>

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // tolower is undefined for negative values, which a char above 0x7F may be; hence the
        // casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::optional<RequestHead> ParseRequestHead(std::string_view head) {
    const auto lineEnd = head.find("\r\n");
    const auto requestLine = head.substr(0, lineEnd);
    const auto firstBlank = requestLine.find(' ');
    const auto lastBlank = requestLine.rfind(' ');
    // Refuses a line with fewer than two blanks, or with an empty method, target or version. "GET
    // /q?s=A B HTTP/1.1" has its first blank at 3 and its last at 12, so the target is the 8
    // characters from 4: "/q?s=A B".
    if (firstBlank == std::string_view::npos || lastBlank <= firstBlank + 1 || firstBlank == 0 ||
        lastBlank + 1 == requestLine.size()) {
        return std::nullopt;
    }
    RequestHead parsed;
    parsed.method = requestLine.substr(0, firstBlank);
    parsed.target = requestLine.substr(firstBlank + 1, lastBlank - firstBlank - 1);
    parsed.version = requestLine.substr(lastBlank + 1);
    if (!parsed.version.starts_with("HTTP/")) {
        return std::nullopt;
    }
    auto rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const auto end = rest.find("\r\n");
        const auto line = rest.substr(0, end);
        // The last line may lack its CRLF; npos + 2 would wrap round to 1 and read the line again.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        const auto colon = line.find(':');
        // An empty line has no colon either, so a head passed with its closing blank line is
        // refused.
        if (colon == std::string_view::npos || colon == 0) {
            return std::nullopt;
        }
        parsed.headers.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
    }
    return parsed;
}

std::string RequestHead::Path() const {
    return PercentDecoded(std::string_view(target).substr(0, target.find('?')));
}

std::string RequestHead::Symbol() const {
    return SymbolFromTarget(target);
}

std::string RequestHead::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // The first of several equal names wins; a missing header and an empty one both give "".
        if (EqualsIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

bool RequestHead::WantsKeepAlive() const {
    const auto connection = Header("Connection");
    if (version == "HTTP/1.0") {
        return EqualsIgnoringCase(connection, "keep-alive");
    }
    return !EqualsIgnoringCase(connection, "close");
}

std::string RequestHead::Normalised() const {
    std::string escapedTarget;
    for (const char c : target) {
        escapedTarget += c == ' ' ? std::string("%20") : std::string(1, c);
    }
    std::string text = method + " " + escapedTarget + " " + version + "\r\n";
    for (const auto& [key, value] : headers) {
        // The HTTP library only honours a 1.0 keep-alive spelled exactly so.
        const bool keepAlive =
            EqualsIgnoringCase(key, "Connection") && EqualsIgnoringCase(value, "keep-alive");
        text += key + ": " + (keepAlive ? std::string("Keep-Alive") : value) + "\r\n";
    }
    return text + "\r\n";
}
