#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
} // namespace httplib

// Serves a cpp-httplib server, its routes set already, on 127.0.0.1 at a port of the system's choosing, from
// a thread of its own: from construction until destruction, and for the lifetime given at most, so a test
// that goes wrong never leaves it serving. The server must outlive this object.
class LoopbackServer {
public:
    explicit LoopbackServer(httplib::Server& server,
                            std::chrono::seconds lifetime = std::chrono::minutes(10));
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // 0 when no port could be had.
    int port() const { return port_; }
    // "127.0.0.1:PORT"
    QString hostPort() const;

private:
    httplib::Server& server_;
    int port_ = 0;
    std::thread listener_;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable ending_;
    bool ended_ = false;
};
