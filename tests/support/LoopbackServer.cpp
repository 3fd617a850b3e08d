#include "LoopbackServer.h"

#include <httplib.h>

LoopbackServer::LoopbackServer(httplib::Server& server, std::chrono::seconds lifetime) : server_(server) {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        port_ = 0;
        return;
    }
    // Bound already: a connection made before the loop accepts waits in the backlog.
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the loop runs would be lost, and the loop would never end.
    for (int waited = 0; waited < 30'000 && !server_.is_running(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    watchdog_ = std::thread([this, lifetime] {
        std::unique_lock lock(mutex_);
        ending_.wait_for(lock, lifetime, [this] { return ended_; });
        server_.stop();
    });
}

LoopbackServer::~LoopbackServer() {
    if (!listener_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    ending_.notify_all();
    watchdog_.join();
    listener_.join();
}

QString LoopbackServer::hostPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}
