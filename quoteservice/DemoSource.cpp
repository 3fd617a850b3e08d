#include "DemoSource.h"

SourceAnswer DemoSource::Answer(const std::string& symbol) {
    const auto now = std::time(nullptr);
    return {200, book_.NextLine(symbol, now), now};
}
