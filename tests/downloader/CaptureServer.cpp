#include "CaptureServer.h"

#include "tests/support/LoopbackServer.h"

#include <httplib.h>
#include <mutex>
#include <optional>

namespace {

// "/moved/STATUS/N" answers STATUS pointing at "/moved/STATUS/N-1" until N is 0; "/moved-to/STATUS?URL"
// answers STATUS pointing at URL. Everything else gets a short text.
void answer(const httplib::Request& request, httplib::Response& response) {
    const QByteArray path = QByteArray::fromStdString(request.path);
    const QList<QByteArray> parts = path.split('/');
    // The leading slash gives an empty first part, so "/moved/302/1" splits into four and answers
    // 302 with Location "/moved/302/0"; that one has N at 0 and falls through to the text.
    if (parts.size() == 4 && parts[1] == "moved" && parts[3].toInt() > 0) {
        response.status = parts[2].toInt();
        response.set_header("Location",
                            "/moved/" + parts[2].toStdString() + "/" + std::to_string(parts[3].toInt() - 1));
        return;
    }
    if (parts.size() == 3 && parts[1] == "moved-to") {
        response.status = parts[2].toInt();
        // The URL comes from the raw target, because request.path has the query cut off. All that
        // follows the first '?' is passed on undecoded.
        const auto query = request.target.find('?');
        response.set_header("Location", query == std::string::npos ? "" : request.target.substr(query + 1));
        return;
    }
    response.set_content("captured\r\n", "text/plain");
}

} // namespace

struct CaptureServer::State {
    httplib::Server server;
    mutable std::mutex mutex;
    QList<Request> requests;
    // Last, so it stops serving before the rest goes.
    std::optional<LoopbackServer> loopback;
};

CaptureServer::CaptureServer() : state_(std::make_unique<State>()) {
    State& s = *state_;
    // One request per connection, so stopping never waits on an idle keep-alive.
    s.server.set_keep_alive_max_count(1);
    s.server.set_pre_routing_handler([&s](const httplib::Request& request, httplib::Response& response) {
        Request seen;
        seen.method = QByteArray::fromStdString(request.method);
        seen.target = QByteArray::fromStdString(request.target);
        seen.version = QByteArray::fromStdString(request.version);
        for (const auto& [name, value] : request.headers) {
            seen.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
        }
        {
            const std::lock_guard lock(s.mutex);
            s.requests.append(seen);
        }
        answer(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    s.loopback.emplace(s.server, std::chrono::minutes(1));
}

CaptureServer::~CaptureServer() = default;

int CaptureServer::port() const {
    return state_->loopback->port();
}

QList<CaptureServer::Request> CaptureServer::requests() const {
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}
