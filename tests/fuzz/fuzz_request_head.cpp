#include "quoteservice/server/RequestHead.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// A head the service reads off the wire. What it parses must survive its own normalising: the head handed on
// to the HTTP library asks for the same thing as the one that came in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto head = ParseRequestHead(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!head) {
        return 0;
    }
    head->Path();
    head->WantsKeepAlive();
    const auto normalised = head->Normalised();
    if (!normalised.ends_with("\r\n\r\n")) {
        std::abort();
    }
    const auto again = ParseRequestHead(std::string_view(normalised).substr(0, normalised.size() - 2));
    if (!again || again->method != head->method || again->version != head->version ||
        again->headers.size() != head->headers.size() || again->target.find(' ') != std::string::npos ||
        again->Symbol() != head->Symbol() || again->Path() != head->Path()) {
        std::abort();
    }
    return 0;
}
