#include "common/Errors.h"
#include "downloader/clsDownloader.h"
#include "tests/downloader/RecordingLayer.h"

#include <cstdint>

// The server's raw headers come from the input; when they do not fit the header buffer the status query's
// answer (the input's first bytes) is read instead.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordingLayer layer;
    layer.rawHeaders = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    layer.statusCode = layer.rawHeaders->left(4);
    clsDownloader downloader(layer);
    downloader.setUrl(QStringLiteral("http://127.0.0.1/download/quotes.csv"));
    try {
        downloader.RequestInformation();
    } catch (const ConversionError&) {
    }
    return 0;
}
