#pragma once

#include <string_view>

// The quote protocol between the window and the quote service, the one home both sides take it from: a HEAD
// or GET of TargetBeforeCode followed by the percent-encoded code, answered by one CSV quote line.
namespace QuoteProtocol {

// The code goes last, so a code may hold "&".
inline constexpr std::string_view TargetBeforeCode = "/download/quotes.csv?format=sl&ext=.csv&symbols=";
inline constexpr std::string_view Path = TargetBeforeCode.substr(0, TargetBeforeCode.find('?'));
inline constexpr std::string_view CodeParameter = "symbols=";
static_assert(TargetBeforeCode.ends_with(CodeParameter));

// The fields of the quote line, cut at every ",":
// "CODE",last,"date","time",change,open,high,low,volume
enum Field : int {
    CodeField,
    LastField,
    DateField,
    TimeField,
    ChangeField,
    OpenField,
    HighField,
    LowField,
    VolumeField,
    FieldCount
};

} // namespace QuoteProtocol
