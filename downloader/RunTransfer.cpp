#include "common/Errors.h"
#include "common/Guarded.h"
#include "common/Logging.h"
#include "downloader/Pump.h"
#include "downloader/clsDownloader.h"

#include <QFileInfo>
#include <limits>
#include <optional>

namespace {

constexpr std::uint32_t ChunkSize = 2048;

// The local file's name as text; a value that is no text cannot name a file.
QString fileName(const QVariant& localFile) {
    if (!localFile.isValid()) {
        return {};
    }
    if (!localFile.canConvert<QString>()) {
        throw ConversionError("the local file is not text");
    }
    return localFile.toString();
}

// How much of the local file is already there: none for a file that is missing or not named by text, nothing
// to resume from when it holds more than a 32-bit count.
std::optional<qint32> heldBytes(const QVariant& localFile) {
    if (localFile.isValid() && !localFile.canConvert<QString>()) {
        return 0;
    }
    const QString name = localFile.toString();
    const QFileInfo file(name);
    const qint64 held = !name.isEmpty() && file.isFile() ? file.size() : 0;
    if (held > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return qint32(held);
}

} // namespace

void clsDownloader::StartDownload() {
    ResumeOffset = 0;
    RunTransfer();
}

void clsDownloader::ResumeDownload() {
    // The remote position goes on right after the bytes already held, which are kept.
    const std::optional<qint32> held = heldBytes(LocalFile_);
    if (!held) {
        qCInfo(lcNet) << "resuming a download: the local file is too long to resume";
        return;
    }
    ResumeOffset = *held;
    if (Cancelled) {
        return;
    }
    // A resumed transfer keeps its failures to itself.
    Guarded(lcNet(), "resuming a download", [this] { RunTransfer(); });
}

void clsDownloader::RunTransfer() {
    Cancelled = false;
    StatusLine_.clear();
    TransportError_.clear();
    TransportErrorCode_ = 0;
    PumpMessages();
    if (!SessionHandle) {
        OpenSession();
    }
    TransferSession = SessionHandle;
    PumpMessages();
    CloseSessionAfterInfo = false;
    if (!InfoRequested) {
        RequestInformation();
    }
    CloseSessionAfterInfo = true;
    PumpMessages();

    const QByteArray url = Url_.toLocal8Bit();
    UrlHandle = layer_.InternetOpenUrl(TransferSession, url.constData(), nullptr, 0,
                                       INTERNET_FLAG_EXISTING_CONNECT, 0);
    if (!UrlHandle) {
        noteTransportError();
    }

    qint32 count = 0;
    if (ResumeOffset != 0) {
        PumpMessages();
        const qint32 position =
            layer_.InternetSetFilePointer(UrlHandle, ResumeOffset, nullptr, FILE_CURRENT, 0);
        if (position == -1) {
            if (UrlHandle) {
                noteTransportError();
            }
            raiseError(tr("Error, while setting position"));
            closeHandle(UrlHandle);
            closeHandle(TransferSession);
        } else {
            count = position;
        }
    }
    if (!UrlHandle) {
        raiseError(tr("Could not find Url"));
        return;
    }
    readStatusLine();

    PumpMessages();
    OutputFile.open(fileName(LocalFile_), ResumeOffset == 0);

    char chunk[ChunkSize];
    for (;;) {
        PumpMessages();
        std::uint32_t read = 0;
        if (!layer_.InternetReadFile(UrlHandle, chunk, ChunkSize, &read)) {
            noteTransportError();
            PumpMessages();
            closeHandle(UrlHandle);
            closeHandle(TransferSession);
            OutputFile.close();
            raiseError(tr("Could not read Url"));
            return;
        }
        read = std::min(read, ChunkSize);
        PumpMessages();
        if (Cancelled) {
            PumpMessages();
            emit DownloadCancelled(count);
            closeHandle(UrlHandle);
            closeHandle(TransferSession);
            // A cancel made before the file was opened could not close it.
            OutputFile.close();
            return;
        }
        PumpMessages();
        if (qint64(count) + read > std::numeric_limits<qint32>::max()) {
            throw OverflowError("the running count passed 32 bits");
        }
        count += qint32(read);
        if (read > 0) {
            OutputFile.write(chunk, read);
            DataReturn_ = QString::fromLatin1(chunk, read);
        }
        emit DownloadProgress(count);
        PumpMessages();
        if (read == 0) {
            break;
        }
    }
    closeHandle(UrlHandle);
    closeHandle(TransferSession);
    OutputFile.close();
    emit DownloadComplete();
}
