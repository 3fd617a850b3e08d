#include "QuoteRequest.h"

#include "common/Logging.h"
#include "core/QuoteProtocol.h"
#include "downloader/clsDownloader.h"
#include "quotes/QuoteCheck.h"
#include "quotes/ReplyFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <exception>

namespace {

constexpr qint32 ShortConnectMs = 1000;
constexpr qint32 ShortSilenceMs = 3000;

// Requests under way, innermost last; requests run inside one another's pumps.
QList<QPointer<clsDownloader>>& waitingRequests() {
    static QList<QPointer<clsDownloader>> requests;
    return requests;
}

class WaitingRequest {
public:
    explicit WaitingRequest(clsDownloader& downloader) : downloader_(&downloader) {
        waitingRequests().append(downloader_);
    }
    ~WaitingRequest() { waitingRequests().removeOne(downloader_); }
    WaitingRequest(const WaitingRequest&) = delete;
    WaitingRequest& operator=(const WaitingRequest&) = delete;

private:
    QPointer<clsDownloader> downloader_;
};

bool isSuccess(const QString& statusLine) {
    // The second word, as a blank cuts it, is three characters starting with 2.
    const qsizetype blank = statusLine.indexOf(u' ');
    if (blank < 0) {
        return false;
    }
    const qsizetype next = statusLine.indexOf(u' ', blank + 1);
    const QStringView code =
        QStringView(statusLine).sliced(blank + 1, (next < 0 ? statusLine.size() : next) - blank - 1);
    return code.size() == 3 && code.startsWith(u'2');
}

// "HTTP/1.1 404 Not Found" reads "404 Not Found".
QString statusOf(const QString& statusLine) {
    const qsizetype blank = statusLine.indexOf(u' ');
    return FirstLineOf(blank < 0 ? statusLine : statusLine.mid(blank + 1));
}

} // namespace

QString QuoteUrl(const QuoteEndpoint& endpoint, const QString& symbol) {
    return QStringLiteral("http://") + endpoint.hostPort +
           QLatin1StringView(QuoteProtocol::TargetBeforeCode) +
           QString::fromLatin1(QUrl::toPercentEncoding(symbol));
}

QString QuoteReplyDirectory() {
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

namespace {

QuoteResult askForQuote(const QString& symbol, const QuoteEndpoint& endpoint, QuoteAllowance allowance) {
    QuoteResult result;
    if (!endpoint.failure.isEmpty()) {
        result.reason = endpoint.failure;
        return result;
    }
    QString reply;
    bool complete = false;
    QString downloadError;
    QString failure;
    QString statusLine;
    qint32 received = 0;
    try {
        // A new file for every request: requests running inside one another's pumps never share it, and no
        // other user can plant or read it.
        const ReplyFile replyFile(QuoteReplyDirectory());
        if (!replyFile.Made()) {
            result.reason = QCoreApplication::translate("Refresh", "the reply file could not be made in %1")
                                .arg(QuoteReplyDirectory());
            return result;
        }

        clsDownloader downloader;
        const WaitingRequest waiting(downloader);
        const QMetaObject::Connection listeners[] = {
            QObject::connect(&downloader, &clsDownloader::DownloadComplete, [&] { complete = true; }),
            QObject::connect(&downloader, &clsDownloader::DownloadProgress,
                             [&](qint32& count) { received = count; }),
            QObject::connect(&downloader, &clsDownloader::DownloadError,
                             [&](QString& text) {
                                 if (downloadError.isEmpty()) {
                                     downloadError = text;
                                 }
                             }),
        };
        // A service on this machine: a proxy from the environment must not see its requests.
        downloader.setConnectType(BypassesProxy(endpoint) ? clsDownloader::ConnectDirect
                                                          : clsDownloader::ConnectPreconfigured);
        if (allowance == QuoteAllowance::Short) {
            downloader.setConnectTimeout(ShortConnectMs);
            downloader.setReceiveTimeout(ShortSilenceMs);
        }
        downloader.setLocalFile(replyFile.Path());
        downloader.setUrl(QuoteUrl(endpoint, symbol));
        try {
            downloader.StartDownload();
        } catch (const std::exception& error) {
            failure = QString::fromLocal8Bit(error.what());
        }
        reply = downloader.DataReturn();
        statusLine = downloader.StatusLine();
        const quint32 code = downloader.TransportErrorCode();
        result.serviceDown = code == ERROR_INTERNET_TIMEOUT || code == ERROR_INTERNET_CANNOT_CONNECT;
        if (!downloader.TransportError().isEmpty()) {
            failure = downloader.TransportError();
        } else if (failure.isEmpty()) {
            failure = downloadError;
        }
        // Each by its own handle: taking every connection at once looks each signal up by name.
        for (const QMetaObject::Connection& listener : listeners) {
            QObject::disconnect(listener);
        }
        downloader.Disconnect();
        downloader.CancelDownload();
    } catch (const std::exception& error) {
        if (failure.isEmpty()) {
            failure = QString::fromLocal8Bit(error.what());
        }
    }

    if (!complete) {
        result.reason =
            QCoreApplication::translate("Refresh", "the request failed: %1")
                .arg(failure.isEmpty() ? QCoreApplication::translate("Refresh", "it was cancelled")
                                       : FirstLineOf(failure));
    } else if (!isSuccess(statusLine)) {
        result.reason = statusLine.isEmpty()
                            ? QCoreApplication::translate("Refresh", "the quote service sent no status")
                            : QCoreApplication::translate("Refresh", "the quote service answered %1")
                                  .arg(statusOf(statusLine));
        // The downloader keeps the last chunk of a reply: a reason is read only from a body that fits in one.
        const QByteArray body = reply.toLatin1();
        if (body.size() == received) {
            // The program's own service words its reasons for the user, plain sentence first; another
            // host's reason is that host's, so the status it came with stays in front of it.
            const QString said = ReasonInErrorReply(body);
            if (!said.isEmpty()) {
                result.reason = OwnServiceRuns(endpoint) ? said : result.reason + QStringLiteral(": ") + said;
            }
        }
    } else if (const std::optional<QString> why = WhyNotAQuote(symbol, reply)) {
        result.reason = *why;
    } else {
        result.fresh = true;
        result.record = ParseQuoteReply(reply);
    }
    return result;
}

} // namespace

QuoteResult GetQuote(const QString& symbol, const QuoteEndpoint& endpoint, QuoteAllowance allowance) {
    QuoteResult result = askForQuote(symbol, endpoint, allowance);
    if (!result.fresh) {
        qCInfo(lcNet).nospace() << "no quote for " << symbol << ": " << result.reason;
    }
    return result;
}

void CancelQuoteRequests() {
    // A copy: each cancel lets its request end and leave the list.
    const QList<QPointer<clsDownloader>> requests = waitingRequests();
    for (const QPointer<clsDownloader>& request : requests) {
        if (request) {
            request->CancelDownload();
        }
    }
}
