#include "EmbeddedQuoteService.h"

#include "common/Errors.h"
#include "quoteservice/ChartBarsMapping.h"
#include "quoteservice/ContextDelivery.h"
#include "quoteservice/PlainReasons.h"
#include "quoteservice/QuoteRoute.h"
#include "quoteservice/ServiceSecret.h"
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

// The HTTP library's listener, threads and parser, with checks of our own made on the request's head, before
// any body is read: a request without the secret is refused (403) and its connection closed, and of the
// rest only the window's GET and HEAD for the service's own address are taken.
class PrivateServer : public httplib::Server {
public:
    PrivateServer(QuoteSource& source, std::string secret) : secret_(std::move(secret)) {
        new_task_queue = [] { return new httplib::ThreadPool(ConnectionThreads); };
        Get(QuoteRoutePattern(), [&source](const httplib::Request& request, httplib::Response& response) {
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

    bool CarriesOurSecret(const httplib::Request& request) const {
        return request.get_header_value_count("Authorization") == 1 &&
               CarriesSecret(request.get_header_value("Authorization"), secret_);
    }

    bool Allowed(const httplib::Request& request) const {
        return CarriesOurSecret(request) && IsGetOrHead(request) &&
               request.get_header_value_count("Host") == 1 && request.get_header_value("Host") == hostPort_;
    }

    bool TurnAway(const httplib::Request& request, httplib::Response& response) const {
        if (Allowed(request)) {
            return false;
        }
        // A stranger learns nothing more about what the service would take.
        if (!CarriesOurSecret(request)) {
            response.status = 403;
        } else if (IsGetOrHead(request)) {
            response.status = 400;
        } else {
            response.status = 405;
            response.set_header("Allow", "GET, HEAD");
        }
        // The connection ends with this reply.
        response.set_header("Connection", "close");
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

    const std::string secret_;
    std::string hostPort_;
    std::thread listening_;
    std::mutex mutex_;
    std::set<int> open_;
    bool finishing_ = false;
};

} // namespace

struct EmbeddedQuoteService::Running {
    DemoWalk demoWalk{1};
    std::shared_ptr<QuoteSource> source;
    ServiceAccess access;
    PrivateServer server;
    ServiceAccessHooks hooks;

    Running(const SourceSettings& settings, ServiceAccessHooks accessHooks)
        : source(MakeQuoteSource(settings, demoWalk)), access{"127.0.0.1", 0, NewServiceSecret()},
          server(*source, access.secret), hooks(std::move(accessHooks)) {}
};

EmbeddedQuoteService::EmbeddedQuoteService(const SourceSettings& source, ServiceAccessHooks hooks)
    : running_(std::make_unique<Running>(source, std::move(hooks))) {
    running_->access.port = running_->server.Start();
    if (running_->hooks.opened) {
        running_->hooks.opened(running_->access);
    }
}

EmbeddedQuoteService::~EmbeddedQuoteService() {
    Stop();
}

std::uint16_t EmbeddedQuoteService::Port() const {
    return running_ ? running_->access.port : 0;
}

std::string EmbeddedQuoteService::Secret() const {
    return running_ ? running_->access.secret : std::string();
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
    if (running_->hooks.closed) {
        running_->hooks.closed();
    }
    running_->source->Abort();
    running_->server.Finish();
    running_.reset();
}
