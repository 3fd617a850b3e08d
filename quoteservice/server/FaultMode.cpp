/*
 * Translates the text of a fault mode into its kind and amount, and makes the filler bodies some
 * faults send. Plain names must match exactly, while measured ones are a prefix followed by a
 * number that ParseBoundedNumber checks. The same number parser also serves the command line
 * options.
 */
#include "FaultMode.h"

#include "common/Errors.h"

#include <array>
#include <charconv>
#include <functional>
#include <random>
#include <utility>

namespace {

// Large enough for the 2 MiB bodies the client's chunking is tested with, small enough to stay in memory.
constexpr std::uint64_t MaxBodySize = 64ull * 1024 * 1024;
// One hour.
constexpr std::uint64_t MaxMilliseconds = 3'600'000;

constexpr std::array<std::pair<std::string_view, FaultMode::Kind>, 13> PlainModes{{
    {"hang", FaultMode::Kind::Hang},
    {"404", FaultMode::Kind::NotFound},
    {"500", FaultMode::Kind::ServerError},
    {"short-body", FaultMode::Kind::ShortBody},
    {"reset", FaultMode::Kind::Reset},
    {"long-headers", FaultMode::Kind::LongHeaders},
    {"no-last-modified", FaultMode::Kind::NoLastModified},
    {"no-content-length", FaultMode::Kind::NoContentLength},
    {"no-blank-after-colon", FaultMode::Kind::NoBlankAfterColon},
    {"garbage", FaultMode::Kind::Garbage},
    {"html", FaultMode::Kind::Html},
    {"cut-last-field", FaultMode::Kind::CutLastField},
    {"404-commas", FaultMode::Kind::CommaPage},
}};

// The colon belongs to the prefix, so a bare "size" matches nothing here and ends up as an unknown
// mode.
constexpr std::array<std::pair<std::string_view, FaultMode::Kind>, 3> MeasuredModes{{
    {"size:", FaultMode::Kind::Size},
    {"drip:", FaultMode::Kind::Drip},
    {"delay:", FaultMode::Kind::Delay},
}};

} // namespace

std::uint64_t ParseBoundedNumber(std::string_view text, std::uint64_t limit, std::string_view what) {
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The conversion stops at the first character that is no digit, so "12x" is caught by stop
    // differing from end. A minus sign and a value too big for 64 bits come back as an error.
    if (text.empty() || error != std::errc() || stop != end || value > limit) {
        throw ConversionError(std::string(what) + " must be a whole number from 0 to " +
                              std::to_string(limit) + ", not \"" + std::string(text) + "\"");
    }
    return value;
}

FaultMode ParseFaultMode(std::string_view text) {
    for (const auto& [name, kind] : PlainModes) {
        if (text == name) {
            return {kind, 0};
        }
    }
    for (const auto& [prefix, kind] : MeasuredModes) {
        if (text.starts_with(prefix)) {
            const auto limit = kind == FaultMode::Kind::Size ? MaxBodySize : MaxMilliseconds;
            // "drip:250" gives Drip with 250. The prefix without its colon names the value in the
            // error text, as in "drip must be a whole number from 0 to 3600000".
            return {kind, ParseBoundedNumber(text.substr(prefix.size()), limit,
                                             prefix.substr(0, prefix.size() - 1))};
        }
    }
    throw ConversionError("unknown fault mode \"" + std::string(text) + "\"");
}

std::string PatternBytes(std::size_t count) {
    static constexpr std::string_view Cycle =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string bytes(count, ' ');
    for (std::size_t i = 0; i < count; ++i) {
        // The cycle has 62 characters, so byte 61 is 'z', byte 62 is '0' again and byte 100 is
        // 'c'.
        bytes[i] = Cycle[i % Cycle.size()];
    }
    return bytes;
}

std::string NoiseBytes(std::uint64_t seed, const std::string& symbol, std::size_t count) {
    // Mixing in the symbol's hash gives symbols different noise under one seed, without any
    // generator state kept between requests.
    std::mt19937_64 random(seed ^ std::hash<std::string>{}(symbol));
    std::string bytes(count, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(random() & 0xff);
    }
    return bytes;
}
