#pragma once

#include <stdexcept>

// Helpers signal failures with these; a handler that must end silently catches them through Guarded
// (common/Guarded.h), which notes the reason.

struct OverflowError : std::overflow_error {
    using std::overflow_error::overflow_error;
};

struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An operation on a row or column that does not exist.
struct InvalidIndexError : std::out_of_range {
    using std::out_of_range::out_of_range;
};
