#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class LoopbackServer;

namespace httplib {
class Server;
struct Response;
} // namespace httplib

// A stand-in for the chart endpoint on 127.0.0.1: GET /chart/SYMBOL?range=R&... answers with the reply file
// set for that symbol and range, else the one set for the symbol, else 404 with the not-found reply (status,
// body and type). The same host's search, GET /v1/finance/search?q=TEXT, answers with the reply set for that
// text, else with no quotes. Over TLS when given a certificate and key. Answers 32 requests at once, each
// after the delay set. Counts the requests per symbol and range, the searches per text, the connections they
// came on and the most it answered at once. Stops when destroyed.
class ChartFixture {
public:
    struct Reply {
        int status = 200;
        QString file; // under tests/quoteservice/chart
        // The reply waits until the fixture stops (at most a minute), like an upstream that hangs.
        bool hang = false;
        // Sent as the Retry-After header when not empty.
        QString retryAfter = {};
        // Sent instead of the file's bytes when not empty, for a reply the test writes itself.
        QByteArray body = {};
    };

    ChartFixture(const QString& certificate = {}, const QString& key = {});
    ~ChartFixture();
    ChartFixture(const ChartFixture&) = delete;
    ChartFixture& operator=(const ChartFixture&) = delete;

    bool isRunning() const { return port_ != 0; }
    void set(const QString& symbol, const Reply& reply);
    // The reply to asks for the symbol with that range ("1d", "5d", "max", ...) alone.
    void set(const QString& symbol, const QString& range, const Reply& reply);
    // On by default: replies go compressed when the client accepts it. cpp-httplib compresses far more
    // slowly than a real endpoint; off, every reply goes as plain bytes and the stand-in answers at once.
    void setCompression(bool on) { compression_ = on; }
    // "http://127.0.0.1:PORT/chart/" (https when over TLS); host replaces 127.0.0.1 when given.
    QString baseUrl(const QString& host = {}) const;
    int requests(const QString& symbol) const;
    int requests(const QString& symbol, const QString& range) const;
    // The query of the last request for the symbol: "range=1d&interval=5m&includePrePost=true".
    QString lastQuery(const QString& symbol) const;
    int allRequests() const;
    void setSearch(const QString& text, const Reply& reply);
    // The searches for a text, all the searches, and the request line's target of the last one.
    int searches(const QString& text) const;
    int allSearches() const;
    QString lastSearchTarget() const;
    // Each reply waits this long first, like a round trip to the real endpoint.
    void setDelay(int milliseconds) { delayMs_ = milliseconds; }
    // The connections requests came on, and the most requests under way at one time.
    int connections() const;
    int mostAtOnce() const;
    // Forgets the counts and the connections.
    void resetCounts();
    // The Accept-Encoding and Content-Encoding of the last exchange.
    QString lastAcceptEncoding() const;
    QString lastContentEncoding() const;

private:
    // Sends the reply after the delay set, and after a hang when it asks for one.
    void answer(const Reply& reply, httplib::Response& response);

    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<LoopbackServer> loopback_;
    int port_ = 0;
    bool tls_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> compression_{true};
    std::atomic<int> delayMs_{0};
    int underWay_ = 0;
    // Requests handled and logged: the logger runs after the reply went out, so a client may be ahead of it.
    int handled_ = 0;
    int logged_ = 0;
    int mostAtOnce_ = 0;
    QSet<int> clientPorts_;
    mutable std::mutex mutex_;
    QMap<QString, Reply> replies_;
    QMap<QString, int> counts_;
    QMap<QString, int> rangeCounts_; // by "SYMBOL?range"
    QMap<QString, QString> queries_;
    QMap<QString, Reply> searchReplies_;
    QMap<QString, int> searchCounts_;
    QString lastSearchTarget_;
    QString acceptEncoding_;
    QString contentEncoding_;
};

Q_DECLARE_METATYPE(ChartFixture::Reply)
