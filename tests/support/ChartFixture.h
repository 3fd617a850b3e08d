#pragma once

#include <QMap>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

// A stand-in for the chart endpoint on 127.0.0.1: GET /chart/SYMBOL answers with the reply file set for that
// symbol (status, body and type), 404 with the not-found reply otherwise. Over TLS when given a certificate
// and key. Counts the requests per symbol. Stops when destroyed.
class ChartFixture {
public:
    struct Reply {
        int status = 200;
        QString file; // under tests/quoteservice/chart
        // The reply waits until the fixture stops (at most a minute), like an upstream that hangs.
        bool hang = false;
    };

    ChartFixture(const QString& certificate = {}, const QString& key = {});
    ~ChartFixture();
    ChartFixture(const ChartFixture&) = delete;
    ChartFixture& operator=(const ChartFixture&) = delete;

    bool isRunning() const { return port_ != 0; }
    void set(const QString& symbol, const Reply& reply);
    // On by default: replies go compressed when the client accepts it. cpp-httplib compresses far more
    // slowly than a real endpoint; off, every reply goes as plain bytes and the stand-in answers at once.
    void setCompression(bool on) { compression_ = on; }
    // "http://127.0.0.1:PORT/chart/" (https when over TLS); host replaces 127.0.0.1 when given.
    QString baseUrl(const QString& host = {}) const;
    int requests(const QString& symbol) const;
    // The Accept-Encoding and Content-Encoding of the last exchange.
    QString lastAcceptEncoding() const;
    QString lastContentEncoding() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> compression_{true};
    mutable std::mutex mutex_;
    QMap<QString, Reply> replies_;
    QMap<QString, int> counts_;
    QString acceptEncoding_;
    QString contentEncoding_;
};
