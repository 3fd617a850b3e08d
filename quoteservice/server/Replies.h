#pragma once

#include "quoteservice/server/FaultMode.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

// What one symbol gets instead of its generated quote: a fixed body, or a fault mode of its own.
struct ReplyOverride {
    std::optional<std::string> body;
    FaultMode fault;
};

// Per-symbol overrides read from a file of "SYMBOL<TAB>VALUE" lines.
class Replies {
public:
    // Throws FileError when the file cannot be read, ConversionError (naming the line) when a line is
    // malformed.
    static Replies Load(const std::string& path);
    static Replies Parse(std::string_view text);

    const ReplyOverride* Find(const std::string& symbol) const;

private:
    std::map<std::string, ReplyOverride, std::less<>> overrides_;
};
