#include "quoteservice/ChartMapping.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Every answer is one line: a quote line of nine fields for the code asked for, or a reason.
void CheckAnswer(const SourceAnswer& answer) {
    const auto& body = answer.body;
    if (!body.ends_with("\r\n") || body.find_first_of("\r\n") != body.size() - 2) {
        std::abort();
    }
    if (answer.status == 200 &&
        (!body.starts_with("\"ABC\",") || std::count(body.begin(), body.end(), ',') != 8)) {
        std::abort();
    }
}

} // namespace

// A reply body from the chart endpoint, read as it would be under a success and under a not-found status.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (const long status : {200L, 404L}) {
        CheckAnswer(MapChartReply("ABC", status, body, "chart.example:443"));
    }
    return 0;
}
