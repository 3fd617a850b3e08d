#include "RawHttpClient.h"

#include "core/QuoteProtocol.h"

#include <QDeadlineTimer>
#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Returns the first match, or an empty array if there is none. Splitting at the line feed leaves a
// carriage return on each line, which trimmed() removes.
QByteArray WireReply::header(const QByteArray& name) const {
    for (const auto& line : head.split('\n').mid(1)) {
        const auto colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

RawHttpClient::RawHttpClient(quint16 port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ >= 0 && ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

RawHttpClient::~RawHttpClient() {
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

bool RawHttpClient::send(const QByteArray& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. A partial write counts as failure.
    return socket_ >= 0 && ::send(socket_, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
}

bool RawHttpClient::receive(WireReply& reply, int timeoutMs) {
    pollfd watched{socket_, POLLIN, 0};
    if (socket_ < 0 || poll(&watched, 1, timeoutMs) <= 0) {
        return false;
    }
    char chunk[65536];
    const auto received = ::recv(socket_, chunk, sizeof chunk, 0);
    if (received > 0) {
        buffer_.append(chunk, received);
        return true;
    }
    reply.closed = received == 0;
    reply.reset = received < 0 && errno == ECONNRESET;
    return false;
}

WireReply RawHttpClient::readReply(bool headRequest, int timeoutMs) {
    WireReply reply;
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype headEnd = -1;
    while ((headEnd = buffer_.indexOf("\r\n\r\n")) < 0) {
        if (!receive(reply, static_cast<int>(deadline.remainingTime()))) {
            return reply;
        }
    }
    // Keeping the last line's CRLF lets the status line be found even when no header follows it.
    reply.head = buffer_.left(headEnd + 2);
    reply.statusLine = reply.head.left(reply.head.indexOf("\r\n"));
    buffer_.remove(0, headEnd + 4);
    bool ok = false;
    const auto length = reply.header("Content-Length").toLongLong(&ok);
    reply.announcedLength = ok ? length : -1;
    if (headRequest) {
        reply.complete = true;
        return reply;
    }
    // Without an announced length the body runs until receive() fails, so only a close makes it
    // complete; a timeout or reset leaves it partial.
    while (reply.announcedLength < 0 || buffer_.size() < reply.announcedLength) {
        if (!receive(reply, static_cast<int>(deadline.remainingTime()))) {
            break;
        }
    }
    const auto bodySize =
        reply.announcedLength < 0 ? buffer_.size() : qMin(buffer_.size(), reply.announcedLength);
    reply.body = buffer_.left(bodySize);
    buffer_.remove(0, bodySize);
    reply.complete = reply.announcedLength < 0 ? reply.closed : reply.body.size() == reply.announcedLength;
    return reply;
}

bool RawHttpClient::staysSilent(int ms) {
    WireReply ignored;
    return !receive(ignored, ms) && !ignored.closed && !ignored.reset;
}

bool RawHttpClient::endsWithin(int ms) {
    WireReply ending;
    const auto before = buffer_.size();
    const QDeadlineTimer deadline(ms);
    // Reads on until the connection ends or time runs out; the size comparison then fails if even
    // one byte came first.
    while (!deadline.hasExpired() && receive(ending, static_cast<int>(deadline.remainingTime()))) {
    }
    return (ending.closed || ending.reset) && buffer_.size() == before;
}

QByteArray QuoteRequest(const QByteArray& method, const QByteArray& symbol, const QByteArray& version,
                        const QByteArray& extraHeaders, const QByteArray& host) {
    return method + " " + QByteArray::fromStdString(std::string(QuoteProtocol::TargetBeforeCode)) + symbol +
           " " + version + "\r\nHost: " + host + "\r\n" + extraHeaders + "\r\n";
}
