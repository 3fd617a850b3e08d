#include "common/Errors.h"
#include "downloader/DownloaderText.h"
#include "downloader/Pump.h"
#include "downloader/clsDownloader.h"

#include <QByteArray>
#include <QScopeGuard>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr std::uint32_t HeaderBufferSize = 1024;

// The value of the first header whose name (matched without regard to letter case: lowered is the buffer in
// lower case) is followed by exactly the given lower-case text; it runs up to the CR LF that ends its line.
std::optional<QString> headerValue(const QByteArray& buffer, const QByteArray& lowered,
                                   const char* nameColonBlank) {
    const QByteArrayView name(nameColonBlank);
    const qsizetype match = lowered.indexOf(name);
    if (match < 0) {
        return std::nullopt;
    }
    const qsizetype start = match + name.size();
    qsizetype end = buffer.indexOf("\r\n", start);
    if (end < 0) {
        end = buffer.indexOf('\0', start);
    }
    if (end < 0) {
        end = buffer.size();
    }
    return QString::fromLatin1(QByteArrayView(buffer).sliced(start, end - start));
}

// Digits with an optional sign and surrounding blanks; anything else, or a value outside 32 bits, throws.
qint32 toInt32(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        throw ConversionError("content length is not a 32-bit number");
    }
    return qint32(value);
}

} // namespace

void clsDownloader::RequestInformation() {
    InfoRequested = true;
    TransportError_.clear();
    TransportErrorCode_ = 0;
    QString host = Url_;
    QString path;
    SplitUrl(host, path);
    PumpMessages();
    if (!SessionHandle) {
        OpenSession();
    }
    PumpMessages();

    const QByteArray hostText = host.toLocal8Bit();
    const bool withUser = !SiteUser_.isEmpty();
    const QByteArray user = SiteUser_.toLocal8Bit();
    const QByteArray password = SitePassword_.toLocal8Bit();
    const InternetHandle connection =
        layer_.InternetConnect(SessionHandle, hostText.constData(), 0, withUser ? user.constData() : nullptr,
                               withUser ? password.constData() : nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    const QByteArray object = path.toLocal8Bit();
    const InternetHandle request =
        layer_.HttpOpenRequest(connection, "HEAD", path.isEmpty() ? nullptr : object.constData(), "HTTP/1.0",
                               nullptr, nullptr, INTERNET_FLAG_RELOAD, 0);
    {
        // These two handles live only within this call: an error must not leave them behind.
        const auto closeLocalHandles = qScopeGuard([&] {
            if (request) {
                layer_.InternetCloseHandle(request);
            }
            if (connection) {
                layer_.InternetCloseHandle(connection);
            }
        });
        if (request) {
            readHeaderInformation(request);
        }
        PumpMessages();
    }
    if (CloseSessionAfterInfo) {
        closeHandle(SessionHandle);
    }
}

void clsDownloader::readHeaderInformation(InternetHandle request) {
    PumpMessages();
    QByteArray buffer(HeaderBufferSize, ' ');
    std::uint32_t length = HeaderBufferSize;
    if (!layer_.HttpSendRequest(request, nullptr, 0, nullptr, 0)) {
        noteTransportError();
    }
    PumpMessages();
    std::uint32_t index = 0;
    if (!layer_.HttpQueryInfo(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, &index)) {
        PumpMessages();
        // The failed query may have reported the size it needed; the buffer still holds only its own.
        length = HeaderBufferSize;
        index = 0;
        layer_.HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE, buffer.data(), &length, &index);
        FileExists_ = TrimAtNull(QString::fromLatin1(buffer)) == u"200";
        LastModified_ = tr("Not Available");
        FileSize_ = -1;
        return;
    }

    // Only what the query wrote is header text; the rest of the buffer is padding no name can match.
    const QByteArray lowered =
        buffer.first(qsizetype(std::min<std::uint32_t>(length, HeaderBufferSize))).toLower();
    LastModified_ = headerValue(buffer, lowered, "last-modified: ").value_or(tr("Not Available"));
    PumpMessages();
    const std::optional<QString> contentLength = headerValue(buffer, lowered, "content-length: ");
    FileSize_ = contentLength ? toInt32(*contentLength) : -1;
    PumpMessages();
    FileExists_ = !buffer.contains("HTTP/1.1 404 File Not Found");
}
