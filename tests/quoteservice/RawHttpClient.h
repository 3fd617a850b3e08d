#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <string>

// What came back for one request, as bytes, with how the connection ended if it did.
struct WireReply {
    QByteArray statusLine;
    QByteArray head; // status line and header lines, up to the blank line
    QByteArray body;
    qint64 announcedLength = -1; // -1: no Content-Length header
    bool closed = false;         // the server closed the connection
    bool reset = false;          // the server reset the connection
    bool complete = false;       // a whole head, and the announced body or a body ended by a close

    QByteArray header(const QByteArray& name) const;
};

// A plain blocking socket to the server on loopback, so the tests see exactly the bytes on the wire.
class RawHttpClient {
public:
    explicit RawHttpClient(quint16 port);
    ~RawHttpClient();
    RawHttpClient(const RawHttpClient&) = delete;
    RawHttpClient& operator=(const RawHttpClient&) = delete;

    bool isConnected() const { return socket_ >= 0; }
    bool send(const QByteArray& bytes);
    // Reads one reply; a HEAD reply has no body whatever its headers say. Gives up after timeoutMs.
    WireReply readReply(bool headRequest, int timeoutMs = 15'000);
    // True when nothing arrives and the connection stays open for the whole time.
    bool staysSilent(int ms);
    // True when the server ends the connection (close or reset) within the time, having sent nothing more.
    bool endsWithin(int ms);

private:
    // Waits for more bytes; false on timeout, close or reset (noted in reply).
    bool receive(WireReply& reply, int timeoutMs);

    int socket_ = -1;
    QByteArray buffer_;
};

// Long enough for a healthy server to answer on a busy machine; the replies under test never take long.
constexpr int ReplyTimeoutMs = 30'000;

QByteArray QuoteRequest(const QByteArray& method, const QByteArray& symbol,
                        const QByteArray& version = "HTTP/1.1", const QByteArray& extraHeaders = {},
                        const QByteArray& host = "127.0.0.1");

// The Host header the program's own service on that port takes.
inline QByteArray OwnHost(quint16 port) {
    return "127.0.0.1:" + QByteArray::number(port);
}

// The header line that carries the program's own service's secret.
inline QByteArray OwnSecretHeader(const std::string& secret) {
    return "Authorization: Bearer " + QByteArray::fromStdString(secret) + "\r\n";
}
