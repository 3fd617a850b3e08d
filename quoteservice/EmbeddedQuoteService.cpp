#include "EmbeddedQuoteService.h"

#include "common/Errors.h"
#include "quoteservice/ChartBarsMapping.h"
#include "quoteservice/ContextDelivery.h"
#include "quoteservice/PeerCheck.h"
#include "quoteservice/PlainReasons.h"
#include "quoteservice/QuoteRoute.h"
#include "quoteservice/SocketStream.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

// The window keeps a connection or two open, one more for each refresh running inside another.
constexpr std::size_t ConnectionThreads = 16;

// The HTTP library's listener, threads and parser, with two checks of our own: a connection from any other
// process is closed before a byte of it is read, and of HTTP only the window's GET and HEAD for the service's
// own address are taken, before any body is read.
class PrivateServer : public httplib::Server {
public:
    explicit PrivateServer(QuoteSource& source) {
        new_task_queue = [] { return new httplib::ThreadPool(ConnectionThreads); };
        Get(QuoteRoutePattern, [&source](const httplib::Request& request, httplib::Response& response) {
            AnswerFromSource(source, request, response);
        });
        set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            return TurnAway(request, response) ? HandlerResponse::Handled : HandlerResponse::Unhandled;
        });
    }

    // Throws FileError when it cannot listen.
    std::uint16_t Start() {
        const int port = bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            throw FileError("the quote service cannot listen on 127.0.0.1");
        }
        hostPort_ = "127.0.0.1:" + std::to_string(port);
        listening_ = std::thread([this] { listen_after_bind(); });
        // The library's stop does nothing until it listens, so a service stopped at once would never end.
        while (!is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return static_cast<std::uint16_t>(port);
    }

    // Wakes every connection, so that none waits out its idle time, and ends the listener.
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
            for (const int socket : open_) {
                shutdown(socket, SHUT_RDWR);
            }
        }
        stop();
        if (listening_.joinable()) {
            listening_.join();
        }
    }

private:
    static bool IsGetOrHead(const httplib::Request& request) {
        return request.method == "GET" || request.method == "HEAD";
    }

    bool Allowed(const httplib::Request& request) const {
        return IsGetOrHead(request) && request.get_header_value_count("Host") == 1 &&
               request.get_header_value("Host") == hostPort_;
    }

    bool TurnAway(const httplib::Request& request, httplib::Response& response) const {
        if (Allowed(request)) {
            return false;
        }
        if (IsGetOrHead(request)) {
            response.status = 400;
        } else {
            response.status = 405;
            response.set_header("Allow", "GET, HEAD");
        }
        return true;
    }

    bool process_and_close_socket(socket_t socket) override {
        if (Admit(socket)) {
            Serve(socket);
            std::lock_guard lock(mutex_);
            open_.erase(socket);
        }
        close(socket);
        return true;
    }

    bool Admit(int socket) {
        if (!PeerIsThisProcess(socket)) {
            return false;
        }
        std::lock_guard lock(mutex_);
        if (finishing_) {
            return false;
        }
        open_.insert(socket);
        return true;
    }

    // Requests one after another until the window closes the connection, leaves it idle or asks for what is
    // turned away.
    void Serve(int socket) {
        // Replies go out in several small writes; without this each waits for the client's delayed ACK.
        const int noDelay = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        std::string pending;
        SocketStream stream(socket, pending, ConnectionIdleTimeout);
        for (;;) {
            bool turnedAway = false;
            bool closed = false;
            const bool answered = process_request(
                stream, false, closed, [&](httplib::Request& request) { turnedAway = !Allowed(request); });
            if (!answered || closed || turnedAway || !stream.is_readable()) {
                return;
            }
        }
    }

    std::string hostPort_;
    std::thread listening_;
    std::mutex mutex_;
    std::set<int> open_;
    bool finishing_ = false;
};

} // namespace

struct EmbeddedQuoteService::Running {
    QuoteBook book{1};
    std::shared_ptr<QuoteSource> source;
    PrivateServer server;
    std::uint16_t port = 0;

    explicit Running(const SourceSettings& settings)
        : source(MakeQuoteSource(settings, book)), server(*source) {}
};

EmbeddedQuoteService::EmbeddedQuoteService(const SourceSettings& source)
    : running_(std::make_unique<Running>(source)) {
    running_->port = running_->server.Start();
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
    return [source = std::weak_ptr<QuoteSource>(running_->source)](const std::vector<std::string>& codes) {
        if (const auto alive = source.lock()) {
            alive->Prefetch(codes);
        }
    };
}

ChartCall EmbeddedQuoteService::ChartCaller() const {
    if (!running_) {
        return {};
    }
    return [source = std::weak_ptr<QuoteSource>(running_->source)](
               const QString& code, ChartRange range, QObject* context,
               std::function<void(const ChartAnswer&)> done) {
        auto deliver = DeliverOn(context, std::move(done));
        if (const auto alive = source.lock()) {
            alive->Chart(code.toStdString(), range, std::move(deliver));
        } else {
            deliver(ChartFailure(ChartAnswer::Outcome::Unavailable, ServiceStoppedSentence()));
        }
    };
}

DetailsCall EmbeddedQuoteService::DetailsCaller() const {
    if (!running_) {
        return {};
    }
    return [source = std::weak_ptr<QuoteSource>(running_->source)](const QString& code) {
        const auto alive = source.lock();
        return alive ? alive->Details(code.toStdString()) : std::nullopt;
    };
}

CodeSearchCall EmbeddedQuoteService::SearchCaller() const {
    if (!running_) {
        return {};
    }
    return [source = std::weak_ptr<QuoteSource>(running_->source)](
               const QString& text, QObject* context, std::function<void(const CodeSearchAnswer&)> done) {
        auto deliver = DeliverOn(context, std::move(done));
        if (const auto alive = source.lock()) {
            alive->Search(text, std::move(deliver));
        } else {
            deliver({{}, QString::fromStdString(ServiceStoppedSentence())});
        }
    };
}

bool EmbeddedQuoteService::IsDemo() const {
    return running_ && running_->source->IsDemo();
}

void EmbeddedQuoteService::Stop() {
    if (!running_) {
        return;
    }
    running_->source->Abort();
    running_->server.Finish();
    running_.reset();
}
