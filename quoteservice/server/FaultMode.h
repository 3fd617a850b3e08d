#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A way of answering a quote request badly, so the client's failure paths can be exercised.
struct FaultMode {
    enum class Kind {
        None,
        Hang,
        NotFound,
        ServerError,
        ShortBody,
        Reset,
        Size,
        Drip,
        LongHeaders,
        NoLastModified,
        NoContentLength,
        NoBlankAfterColon,
        Garbage,
        Html,
        Delay,
        CutLastField,
        CommaPage,
    };
    Kind kind = Kind::None;
    // Bytes for Size, milliseconds for Drip and Delay.
    std::uint64_t amount = 0;
};

// Reads "hang", "size:N", "drip:MS", ...; throws ConversionError on anything else.
FaultMode ParseFaultMode(std::string_view text);

// Reads a whole unsigned number no larger than limit; throws ConversionError otherwise.
std::uint64_t ParseBoundedNumber(std::string_view text, std::uint64_t limit, std::string_view what);

// N printable bytes in a fixed cycle, so a reader can tell where in the body any chunk came from.
std::string PatternBytes(std::size_t count);
// Binary bytes of every value, the same for the same seed and symbol.
std::string NoiseBytes(std::uint64_t seed, const std::string& symbol, std::size_t count);
