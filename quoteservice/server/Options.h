#pragma once

#include "quoteservice/QuoteSource.h"
#include "quoteservice/server/FaultMode.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ServerOptions {
    std::uint16_t port = 8765;
    std::string bindAddress = "127.0.0.1";
    std::uint64_t seed = 1;
    std::chrono::milliseconds delay{0};
    FaultMode fault;
    std::string repliesFile;
    std::optional<std::chrono::seconds> lifetime;
    bool stopOnStdinEof = false;
    bool help = false;
    // Demo unless given; given explicitly whenever the server listens beyond loopback.
    SourceSettings source;
};

// Throws ConversionError naming the bad argument.
ServerOptions ParseOptions(const std::vector<std::string>& arguments);

extern const char* const UsageText;
