#include "clsDownloader.h"

#include "common/NumberText.h"

#include <utility>

clsDownloader::clsDownloader(InternetLayer& layer, QObject* parent) : QObject(parent), layer_(layer) {}

clsDownloader::~clsDownloader() {
    // The URL handle goes before the session it was opened from. If TransferSession and
    // SessionHandle are equal, closing the first empties both and the last call does nothing.
    closeHandle(UrlHandle);
    closeHandle(TransferSession);
    closeHandle(SessionHandle);
}

void clsDownloader::OpenSession() {
    const QByteArray agent = BrowserTag_.toLocal8Bit();
    const char* agentName = BrowserTag_.isEmpty() ? nullptr : agent.constData();
    switch (ConnectType_) {
    case ConnectPreconfigured:
        SessionHandle = layer_.InternetOpen(agentName, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        break;
    case ConnectThroughProxy: {
        const QByteArray proxy = (ProxyServer_ + u':' + NumberToText(ProxyPort_)).toLocal8Bit();
        SessionHandle =
            layer_.InternetOpen(agentName, INTERNET_OPEN_TYPE_PROXY, proxy.constData(), nullptr, 0);
        break;
    }
    case ConnectDirect:
        SessionHandle = layer_.InternetOpen(agentName, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        break;
    default:
        break;
    }
    const std::pair<std::uint32_t, qint32> allowances[] = {
        {INTERNET_OPTION_CONNECT_TIMEOUT, ConnectTimeout_},
        {INTERNET_OPTION_RECEIVE_TIMEOUT, ReceiveTimeout_},
    };
    for (const auto& [option, milliseconds] : allowances) {
        if (!SessionHandle || milliseconds <= 0) {
            continue;
        }
        const auto value = std::uint32_t(milliseconds);
        layer_.InternetSetOption(SessionHandle, option, &value, sizeof value);
    }
}

void clsDownloader::noteTransportError() {
    QByteArray text(256, '\0');
    std::uint32_t length = std::uint32_t(text.size());
    std::uint32_t code = 0;
    // When the call fails and reports a longer text, say 300 bytes against 256, the buffer grows
    // to that length and the call is repeated once.
    if (!layer_.InternetGetLastResponseInfo(&code, text.data(), &length) && length > text.size()) {
        text.resize(length);
        layer_.InternetGetLastResponseInfo(&code, text.data(), &length);
    }
    TransportErrorCode_ = code;
    TransportError_ = QString::fromLocal8Bit(text.constData(), qstrnlen(text.constData(), text.size()));
}

void clsDownloader::readStatusLine() {
    QByteArray headers(1024, '\0');
    std::uint32_t length = std::uint32_t(headers.size());
    std::uint32_t index = 0;
    bool read = layer_.HttpQueryInfo(UrlHandle, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &length, &index);
    if (!read && length > headers.size()) {
        headers.resize(length);
        index = 0;
        read = layer_.HttpQueryInfo(UrlHandle, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &length, &index);
    }
    if (!read) {
        return;
    }
    const QByteArray text = headers.left(qstrnlen(headers.constData(), headers.size()));
    const qsizetype end = text.indexOf("\r\n");
    StatusLine_ = QString::fromLatin1(end < 0 ? text : text.left(end));
}

void clsDownloader::closeHandle(InternetHandle handle) {
    if (!handle) {
        return;
    }
    layer_.InternetCloseHandle(handle);
    for (InternetHandle* member : {&UrlHandle, &TransferSession, &SessionHandle}) {
        if (*member == handle) {
            *member = 0;
        }
    }
}

void clsDownloader::raiseError(const QString& text) {
    // The signal carries a non-const reference, so listeners get a local copy they may alter.
    QString description = text;
    emit DownloadError(description);
}

void clsDownloader::raiseCancelledWithZero() {
    qint32 position = 0;
    emit DownloadCancelled(position);
}

void clsDownloader::Disconnect() {
    closeHandle(UrlHandle);
    closeHandle(TransferSession);
    // Stays set until RunTransfer clears it: ResumeDownload returns early after a cancel, while
    // StartDownload goes ahead.
    Cancelled = true;
    raiseCancelledWithZero();
    OutputFile.close();
}

void clsDownloader::CancelDownload() {
    Cancelled = true;
    OutputFile.close();
    Disconnect();
    raiseCancelledWithZero();
}
