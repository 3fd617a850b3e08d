#include "QuoteServer.h"

#include "common/Errors.h"
#include "core/QuoteProtocol.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Generous, for a slow and busy machine; a healthy server answers at once.
constexpr int StartTimeoutMs = 60'000;
constexpr int StopTimeoutMs = 15'000;
constexpr int SocketTimeoutSeconds = 15;
constexpr qsizetype MaxReplySize = 64 * 1024;

// One GET with a blocking socket, so the fixture needs no event loop; the whole reply, or empty on failure.
QByteArray FetchOnce(quint16 port, const QByteArray& path) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return {};
    }
    // The timeouts bound each single send or recv, not the exchange as a whole.
    const timeval timeout{SocketTimeoutSeconds, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray reply;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const QByteArray request = "GET " + path +
                                   " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                                   "\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test program. A short send counts as a failure and leaves the reply
        // empty.
        if (::send(socket, request.constData(), request.size(), MSG_NOSIGNAL) == request.size()) {
            char buffer[4096];
            ssize_t received = 0;
            // The request asks for Connection: close, so the end of the stream marks the end of
            // the reply and no length header is parsed. The size is checked before each read, so a
            // reply can pass MaxReplySize by at most 4095 bytes.
            while (reply.size() < MaxReplySize && (received = ::recv(socket, buffer, sizeof buffer, 0)) > 0) {
                reply.append(buffer, received);
            }
        }
    }
    ::close(socket);
    return reply;
}

// Reads body lines made of a name, a space and a number: "requests 12" gives counts["requests"] =
// 12. Other lines are skipped, and a reply without status 200 or without a blank line after its
// headers gives an empty map.
QMap<QString, qint64> ParseCounts(const QByteArray& reply) {
    QMap<QString, qint64> counts;
    const auto bodyStart = reply.indexOf("\r\n\r\n");
    if (!reply.startsWith("HTTP/1.1 200") || bodyStart < 0) {
        return counts;
    }
    for (const auto& line : reply.mid(bodyStart + 4).split('\n')) {
        const auto parts = line.trimmed().split(' ');
        bool ok = false;
        const auto value = parts.size() == 2 ? parts[1].toLongLong(&ok) : 0;
        if (ok) {
            counts.insert(QString::fromLatin1(parts[0]), value);
        }
    }
    return counts;
}

// Backslashes pass through, so a caller can write an escape as two characters. Going byte by byte
// cannot split a character, as the bytes of a multi-byte UTF-8 character are all 0x80 or above and
// match no case here.
QByteArray EscapedValue(const QString& value) {
    QByteArray escaped;
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\n':
            escaped += "\\n";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QuoteServer::QuoteServer(const QStringList& extraArgs) : process_(std::make_unique<QProcess>()) {
    process_->setProgram(QStringLiteral(PELLORY_QUOTE_SERVER));
    process_->setArguments(QStringList{"--port", "0", "--lifetime", "600", "--stop-on-stdin-eof"} +
                           extraArgs);
    // The server's complaints about bad arguments belong in the test's output.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start();
    const QDeadlineTimer deadline(StartTimeoutMs);
    if (!process_->waitForStarted(StartTimeoutMs)) {
        return;
    }
    // Loops because the line may arrive in pieces, and ends early when the process exits. The qMax
    // keeps the wait at 1 ms or more if the deadline passes between the check and the call.
    while (!process_->canReadLine() && process_->state() == QProcess::Running && !deadline.hasExpired()) {
        process_->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    const auto line = process_->readLine().trimmed();
    const QByteArray prefix = "listening on ";
    bool ok = false;
    const auto port = line.startsWith(prefix) ? line.mid(line.lastIndexOf(':') + 1).toUShort(&ok) : 0;
    if (ok && port != 0) {
        port_ = port;
    }
}

QuoteServer::~QuoteServer() {
    if (process_->state() == QProcess::NotRunning) {
        return;
    }
    // The end of its standard input tells the server to stop; the signals are the fallback.
    process_->closeWriteChannel();
    // Each of the three waits lasts up to 15 s, so a server that does not stop can hold the
    // destructor for 45 s.
    if (!process_->waitForFinished(StopTimeoutMs)) {
        process_->terminate();
        if (!process_->waitForFinished(StopTimeoutMs)) {
            process_->kill();
            process_->waitForFinished(StopTimeoutMs);
        }
    }
}

bool QuoteServer::isRunning() const {
    return port_ != 0 && process_->state() == QProcess::Running;
}

quint16 QuoteServer::port() const {
    return port_;
}

QString QuoteServer::hostPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QString QuoteServer::quoteUrl(const QString& symbol) const {
    return QStringLiteral("http://") + hostPort() + QLatin1StringView(QuoteProtocol::TargetBeforeCode) +
           symbol;
}

QMap<QString, qint64> QuoteServer::stats() const {
    return isRunning() ? ParseCounts(FetchOnce(port_, "/stats")) : QMap<QString, qint64>();
}

void QuoteServer::resetStats() const {
    if (isRunning()) {
        FetchOnce(port_, "/stats/reset");
    }
}

QString QuoteServer::writeRepliesFile(const QString& dir, const QMap<QString, QString>& replies) {
    QByteArray text;
    for (auto entry = replies.cbegin(); entry != replies.cend(); ++entry) {
        const auto& symbol = entry.key();
        if (symbol.contains(u'\t') || symbol.contains(u'\r') || symbol.contains(u'\n') ||
            symbol.startsWith(u'#')) {
            throw ConversionError("a replies file cannot hold the symbol \"" + symbol.toStdString() + "\"");
        }
        text += symbol.toUtf8() + '\t' + EscapedValue(entry.value()) + '\n';
    }
    QTemporaryFile file(QDir(dir).filePath(QStringLiteral("replies-XXXXXX.txt")));
    // The file must outlive this object so that the server can read it. That is why a failed write
    // has to remove it by hand below, and why a written one stays until the caller clears dir.
    file.setAutoRemove(false);
    if (!file.open() || file.write(text) != text.size() || !file.flush()) {
        if (file.isOpen()) {
            file.remove();
        }
        throw FileError("cannot write a replies file in \"" + dir.toStdString() + "\"");
    }
    return file.fileName();
}

QByteArray QuoteServer::sizeBody(qsizetype count) {
    static const QByteArray cycle = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray bytes(count, ' ');
    for (qsizetype i = 0; i < count; ++i) {
        bytes[i] = cycle[i % cycle.size()];
    }
    return bytes;
}
