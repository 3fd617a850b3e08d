#include "quoteservice/ChartMapping.h"
#include "quoteservice/HttpText.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// The symbol a client names in the request target, and the chart address the live source makes of it: a code
// it may ask for adds only path characters and escapes to the base, so no symbol reaches another host, path
// or query.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view target(reinterpret_cast<const char*>(data), size);
    const auto symbol = SymbolFromTarget(target);
    if (symbol.size() > target.size()) {
        std::abort();
    }
    if (!IsAskableCode(symbol)) {
        return 0;
    }
    constexpr std::string_view Base = "https://chart.example/v8/finance/chart/";
    constexpr std::string_view Query = "?range=1d&interval=1d";
    const auto url = ChartRequestUrl(Base, symbol);
    if (!url.starts_with(Base) || !url.ends_with(Query)) {
        std::abort();
    }
    const auto path = std::string_view(url).substr(Base.size(), url.size() - Base.size() - Query.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = path[i];
        const bool unreserved = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
        const bool escape =
            c == '%' && i + 2 < path.size() && std::isxdigit(path[i + 1]) && std::isxdigit(path[i + 2]);
        if (!unreserved && !escape) {
            std::abort();
        }
        if (escape) {
            i += 2;
        }
    }
    return 0;
}
