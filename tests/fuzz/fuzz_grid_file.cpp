#include "common/Errors.h"
#include "core/ListFile.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return 0;
    }
    try {
        ReadList(buffer, 10, 32767, [](ListRow&) {});
    } catch (const FileError&) {
    }
    return 0;
}
