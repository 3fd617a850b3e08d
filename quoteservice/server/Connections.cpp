/*
 * Runs the serve function for each client socket on a thread of its own and later joins the
 * threads. The set of open sockets is shared with those threads under the mutex, while the worker
 * list is used without it, so Start and StopAll must not run at the same time.
 */
#include "Connections.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Enough for any test or demo; beyond it a client is turned away rather than the server running out of
// threads.
constexpr std::size_t MaxConnections = 512;

} // namespace

void Connections::JoinFinished() {
    for (auto worker = workers_.begin(); worker != workers_.end();) {
        if (worker->finished->load()) {
            worker->thread.join();
            worker = workers_.erase(worker);
        } else {
            ++worker;
        }
    }
}

void Connections::Start(int socket) {
    JoinFinished();
    if (workers_.size() >= MaxConnections) {
        close(socket);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        open_.insert(socket);
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, socket, finished] {
        serve_(socket);
        {
            // Erasing and closing under one lock keeps StopAll from shutting down a descriptor
            // number already reused for another socket.
            std::lock_guard lock(mutex_);
            open_.erase(socket);
            close(socket);
        }
        finished->store(true);
    });
    workers_.push_back({std::move(thread), std::move(finished)});
}

void Connections::StopAll() {
    {
        std::lock_guard lock(mutex_);
        for (const int socket : open_) {
            shutdown(socket, SHUT_RDWR);
        }
    }
    // The lock is released by now, because each ending worker needs it to remove its socket.
    for (auto& worker : workers_) {
        worker.thread.join();
    }
    workers_.clear();
}
