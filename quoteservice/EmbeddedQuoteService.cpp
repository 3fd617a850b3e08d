#include "EmbeddedQuoteService.h"

#include "common/Errors.h"
#include "quoteservice/Connection.h"
#include "quoteservice/Connections.h"
#include "quoteservice/Listener.h"
#include "quoteservice/QuoteService.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

struct EmbeddedQuoteService::Running {
    QuoteService service;
    Connections connections{[this](int socket) { ServeConnection(socket, service); }};
    int listener = -1;
    int wake = -1;
    std::uint16_t port = 0;
    std::thread acceptor;

    Running(const ServerOptions& options) : service(options, Replies()) {}

    void Accept() {
        pollfd watched[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
        for (;;) {
            if (poll(watched, 2, -1) < 0 && errno != EINTR) {
                return;
            }
            if (watched[1].revents != 0) {
                return;
            }
            if ((watched[0].revents & POLLIN) != 0) {
                if (const int client = AcceptClient(listener); client >= 0) {
                    // Only this program's own connections are served; any other is closed unread.
                    if (PeerIsThisProcess(client)) {
                        connections.Start(client);
                    } else {
                        close(client);
                    }
                }
            }
        }
    }
};

EmbeddedQuoteService::EmbeddedQuoteService(const SourceSettings& source) {
    ServerOptions options;
    options.port = 0;
    options.source = source;
    options.statistics = false;
    auto running = std::make_unique<Running>(options);
    running->wake = eventfd(0, EFD_CLOEXEC);
    if (running->wake < 0) {
        throw FileError(std::string("the quote service cannot start: ") + std::strerror(errno));
    }
    try {
        running->listener = OpenListener("127.0.0.1", 0);
    } catch (...) {
        close(running->wake);
        throw;
    }
    running->port = BoundPort(running->listener);
    running->service.ServeOnly("127.0.0.1:" + std::to_string(running->port));
    running->acceptor = std::thread([state = running.get()] { state->Accept(); });
    running_ = std::move(running);
}

EmbeddedQuoteService::~EmbeddedQuoteService() {
    Stop();
}

std::uint16_t EmbeddedQuoteService::Port() const {
    return running_ ? running_->port : 0;
}

std::function<void(const std::vector<std::string>&)> EmbeddedQuoteService::Prefetcher() const {
    if (!running_) {
        return {};
    }
    return [source = running_->service.SharedSource()](const std::vector<std::string>& codes) {
        if (const auto alive = source.lock()) {
            alive->Prefetch(codes);
        }
    };
}

bool EmbeddedQuoteService::IsDemo() const {
    return running_ && running_->service.Source().IsDemo();
}

void EmbeddedQuoteService::Stop() {
    if (!running_) {
        return;
    }
    running_->service.Shutdown();
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(running_->wake, &one, sizeof one);
    running_->acceptor.join();
    close(running_->listener);
    running_->connections.StopAll();
    close(running_->wake);
    running_.reset();
}
