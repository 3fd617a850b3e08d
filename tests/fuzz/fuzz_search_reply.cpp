#include "quoteservice/SearchMapping.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// A search reply body from the endpoint: at most 8 suggestions, each one line naming its code, taken only
// onto an exchange of the list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto suggestions = MapSearchReply(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!suggestions) {
        return 0;
    }
    if (suggestions->size() > MostSuggestions) {
        std::abort();
    }
    for (const CodeSuggestion& suggestion : *suggestions) {
        if (suggestion.code.isEmpty() || suggestion.line.contains(u'\n') || suggestion.line.contains(u'\r') ||
            suggestion.takeable != (suggestion.exchange >= 0) || suggestion.exchange >= 50) {
            std::abort();
        }
    }
    return 0;
}
