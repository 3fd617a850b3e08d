#include "ChartFixture.h"

#include "tests/support/LoopbackServer.h"

#include <QFile>
#include <httplib.h>

#include <algorithm>
#include <chrono>

namespace {

// A file that cannot be opened gives an empty body, so the client still gets the reply's status.
QByteArray ReplyBytes(const QString& name) {
    QFile file(QStringLiteral(CHART_REPLIES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ChartFixture::ChartFixture(const QString& certificate, const QString& key) {
    tls_ = !certificate.isEmpty();
    if (tls_) {
        server_ = std::make_unique<httplib::SSLServer>(certificate.toLocal8Bit().constData(),
                                                       key.toLocal8Bit().constData());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // A refresh asks up to 8 codes at once, and a test asks more than that to see the queue.
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // The real endpoint keeps a connection for many requests; the library would close it after 5.
    server_->set_keep_alive_max_count(1000);
    // Headers and body go out in two writes; on a kept connection Nagle would hold the body for an ACK.
    server_->set_tcp_nodelay(true);
    server_->Get(R"(/chart/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        const QString symbol = QString::fromStdString(request.matches[1]);
        const QString rangeKey = symbol + u'?' + QString::fromStdString(request.get_param_value("range"));
        Reply reply{404, QStringLiteral("not-found.json"), false, {}};
        {
            std::lock_guard lock(mutex_);
            reply = replies_.value(rangeKey, replies_.value(symbol, reply));
            ++counts_[symbol];
            ++rangeCounts_[rangeKey];
            queries_.insert(symbol, QString::fromStdString(request.target).section(u'?', 1));
            ++handled_;
            clientPorts_.insert(request.remote_port);
            mostAtOnce_ = std::max(mostAtOnce_, ++underWay_);
            acceptEncoding_ = QString::fromStdString(request.get_header_value("Accept-Encoding"));
        }
        answer(reply, response);
    });
    server_->Get("/v1/finance/search", [this](const httplib::Request& request, httplib::Response& response) {
        const QString text = QString::fromStdString(request.get_param_value("q"));
        Reply reply{200, QStringLiteral("search-none.json"), false, {}};
        {
            std::lock_guard lock(mutex_);
            reply = searchReplies_.value(text, reply);
            ++searchCounts_[text];
            ++handled_;
            lastSearchTarget_ = QString::fromStdString(request.target);
            mostAtOnce_ = std::max(mostAtOnce_, ++underWay_);
        }
        answer(reply, response);
    });
    server_->set_logger([this](const httplib::Request&, const httplib::Response& response) {
        std::lock_guard lock(mutex_);
        contentEncoding_ = QString::fromStdString(response.get_header_value("Content-Encoding"));
        ++logged_;
    });
    if (!server_->is_valid()) {
        return;
    }
    loopback_ = std::make_unique<LoopbackServer>(*server_);
    port_ = loopback_->port();
}

void ChartFixture::answer(const Reply& reply, httplib::Response& response) {
    // Waits in steps of 10 ms, so a delay of 25 becomes 30; the short steps let the destructor
    // interrupt it. A hanging reply lasts up to 600 times 100 ms, one minute.
    for (int waited = 0; waited < delayMs_ && !stopping_; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (reply.hang) {
        for (int i = 0; i < 600 && !stopping_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    {
        // Counted down before the response leaves, so a request the client sends after receiving
        // it is not taken as simultaneous.
        std::lock_guard lock(mutex_);
        --underWay_;
    }
    response.status = reply.status;
    if (!reply.retryAfter.isEmpty()) {
        response.set_header("Retry-After", reply.retryAfter.toStdString());
    }
    // cpp-httplib compresses text and JSON, never an octet stream.
    const char* type = !compression_                  ? "application/octet-stream"
                       : reply.file.endsWith(".json") ? "application/json"
                       : reply.file.endsWith(".html") ? "text/html"
                                                      : "text/plain";
    // A body given directly wins over the file. The content type above still follows the file
    // name.
    const QByteArray body = reply.body.isEmpty() ? ReplyBytes(reply.file) : reply.body;
    response.set_content(body.toStdString(), type);
}

ChartFixture::~ChartFixture() {
    stopping_ = true;
    loopback_.reset();
}

void ChartFixture::set(const QString& symbol, const Reply& reply) {
    std::lock_guard lock(mutex_);
    replies_.insert(symbol, reply);
}

QString ChartFixture::baseUrl(const QString& host) const {
    return QStringLiteral("%1://%2:%3/chart/")
        .arg(tls_ ? "https" : "http", host.isEmpty() ? QStringLiteral("127.0.0.1") : host)
        .arg(port_);
}

int ChartFixture::requests(const QString& symbol) const {
    std::lock_guard lock(mutex_);
    return counts_.value(symbol);
}

void ChartFixture::set(const QString& symbol, const QString& range, const Reply& reply) {
    set(symbol + u'?' + range, reply);
}

// Requests without a range are counted under an empty one, as "ABC?"; the overload without a range
// counts them together with the others.
int ChartFixture::requests(const QString& symbol, const QString& range) const {
    std::lock_guard lock(mutex_);
    return rangeCounts_.value(symbol + u'?' + range);
}

QString ChartFixture::lastQuery(const QString& symbol) const {
    std::lock_guard lock(mutex_);
    return queries_.value(symbol);
}

int ChartFixture::allRequests() const {
    std::lock_guard lock(mutex_);
    int all = 0;
    for (const int count : counts_) {
        all += count;
    }
    return all;
}

void ChartFixture::setSearch(const QString& text, const Reply& reply) {
    std::lock_guard lock(mutex_);
    searchReplies_.insert(text, reply);
}

int ChartFixture::searches(const QString& text) const {
    std::lock_guard lock(mutex_);
    return searchCounts_.value(text);
}

int ChartFixture::allSearches() const {
    std::lock_guard lock(mutex_);
    int all = 0;
    for (const int count : searchCounts_) {
        all += count;
    }
    return all;
}

QString ChartFixture::lastSearchTarget() const {
    std::lock_guard lock(mutex_);
    return lastSearchTarget_;
}

// A kept connection has one client port for its many requests, so distinct ports count
// connections. Search requests do not add theirs.
int ChartFixture::connections() const {
    std::lock_guard lock(mutex_);
    return int(clientPorts_.size());
}

int ChartFixture::mostAtOnce() const {
    std::lock_guard lock(mutex_);
    return mostAtOnce_;
}

// underWay_, handled_ and logged_ are left alone, because requests still running will change them
// later and a reset would upset their balance.
void ChartFixture::resetCounts() {
    std::lock_guard lock(mutex_);
    counts_.clear();
    rangeCounts_.clear();
    searchCounts_.clear();
    clientPorts_.clear();
    mostAtOnce_ = 0;
}

QString ChartFixture::lastAcceptEncoding() const {
    std::lock_guard lock(mutex_);
    return acceptEncoding_;
}

QString ChartFixture::lastContentEncoding() const {
    for (int i = 0; i < 3000; ++i) {
        {
            std::lock_guard lock(mutex_);
            if (logged_ >= handled_) {
                return contentEncoding_;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(mutex_);
    return contentEncoding_;
}
