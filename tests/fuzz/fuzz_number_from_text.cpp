#include "common/NumberText.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const double value = NumberFromText(text);
    if (!std::isfinite(value)) {
        std::abort(); // every text reads as a finite number or 0
    }
    NumberToText(value);
    return 0;
}
