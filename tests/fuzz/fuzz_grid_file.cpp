#include "common/Errors.h"
#include "watchlist/GridFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

// The list file is read from disk, so each input is written to a real file first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath("input.tvw");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        ReadGridFile(path, 10, 32767);
    } catch (const FileError&) {
    }
    return 0;
}
