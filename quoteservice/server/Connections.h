#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

// One thread per client connection; at the end every socket is shut down, which wakes its thread, and joined.
class Connections {
public:
    using Serve = std::function<void(int socket)>;

    explicit Connections(Serve serve) : serve_(std::move(serve)) {}
    ~Connections() { StopAll(); }
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // Takes ownership of the socket.
    void Start(int socket);
    void StopAll();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void JoinFinished();

    Serve serve_;
    std::mutex mutex_;
    std::set<int> open_;
    std::list<Worker> workers_;
};
