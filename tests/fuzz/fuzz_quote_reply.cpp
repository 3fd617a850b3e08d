/*
 * Parses arbitrary bytes, each taken as one Latin-1 character, as a quote reply.
 */
#include "core/QuoteRecord.h"

#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ParseQuoteReply(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
