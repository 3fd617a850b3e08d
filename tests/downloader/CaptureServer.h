#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <memory>

// A loopback HTTP server that records each request it gets and answers a short text, or redirects: see
// answer() in its source. It serves until the object goes, and for a minute at most.
class CaptureServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray version;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
    };

    CaptureServer();
    ~CaptureServer();
    CaptureServer(const CaptureServer&) = delete;
    CaptureServer& operator=(const CaptureServer&) = delete;

    int port() const;
    QByteArray hostPort() const { return "127.0.0.1:" + QByteArray::number(port()); }
    QList<Request> requests() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
