#include "QuoteRequest.h"

#include "clsDownloader.h"

#include <QDir>
#include <QTemporaryFile>
#include <QUrl>
#include <exception>

QString QuoteUrl(const QString& symbol) {
    return QStringLiteral("http://") + QuoteHost() +
           QStringLiteral("/download/quotes.csv?format=sl&ext=.csv&symbols=") +
           QString::fromLatin1(QUrl::toPercentEncoding(symbol));
}

QString QuoteReplyDirectory() {
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

QuoteRecord GetQuote(const QString& symbol) {
    // The reason stands where the service's reply would, as an error reply's body does.
    if (const QString failure = EmbeddedQuoteServiceFailure(); !failure.isEmpty())
        return ParseQuoteReply(failure);
    QString reply;
    try {
        // A new file for every request, made by us alone and readable by us alone: requests running inside
        // one another's pumps never share it, and no other user can plant or read it.
        QTemporaryFile replyFile(QDir(QuoteReplyDirectory()).filePath(QStringLiteral("tvdata-XXXXXX.tmp")));
        if (!replyFile.open())
            return QuoteRecord();
        replyFile.close(); // the downloader writes it by name; the file stays until replyFile goes

        clsDownloader downloader;
        // The embedded service is on this machine: a proxy from the environment must not see its requests.
        downloader.setConnectType(QuoteHostIsEmbedded() ? 2 : 0);
        downloader.setLocalFile(replyFile.fileName());
        downloader.setUrl(QuoteUrl(symbol));
        downloader.StartDownload();
        reply = downloader.DataReturn();
        downloader.Disconnect();
        downloader.CancelDownload();
    } catch (const std::exception&) {
        // Whatever went wrong, the caller gets what came back, which may be nothing.
    }
    return ParseQuoteReply(reply);
}
