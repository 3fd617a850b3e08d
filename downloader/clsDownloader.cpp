#include "clsDownloader.h"

#include "NumberText.h"

clsDownloader::clsDownloader(InternetLayer& layer, QObject* parent) : QObject(parent), layer_(layer) {}

clsDownloader::~clsDownloader() {
    closeHandle(UrlHandle);
    closeHandle(TransferSession);
    closeHandle(SessionHandle);
}

void clsDownloader::OpenSession() {
    const QByteArray agent = BrowserTag_.toLocal8Bit();
    const char* agentName = BrowserTag_.isEmpty() ? nullptr : agent.constData();
    switch (ConnectType_) {
    case 0:
        SessionHandle = layer_.InternetOpen(agentName, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        break;
    case 1: {
        const QByteArray proxy = (ProxyServer_ + u':' + NumberToText(ProxyPort_)).toLocal8Bit();
        SessionHandle =
            layer_.InternetOpen(agentName, INTERNET_OPEN_TYPE_PROXY, proxy.constData(), nullptr, 0);
        break;
    }
    case 2:
        SessionHandle = layer_.InternetOpen(agentName, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        break;
    default:
        break;
    }
}

void clsDownloader::closeHandle(InternetHandle handle) {
    if (!handle)
        return;
    layer_.InternetCloseHandle(handle);
    for (InternetHandle* member : {&UrlHandle, &TransferSession, &SessionHandle}) {
        if (*member == handle)
            *member = 0;
    }
}

void clsDownloader::raiseError(const QString& text) {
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
