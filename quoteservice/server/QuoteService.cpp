#include "QuoteService.h"

#include "core/QuoteProtocol.h"
#include "quoteservice/HttpText.h"
#include "quoteservice/QuoteRoute.h"
#include "quoteservice/SocketStream.h"

namespace {

constexpr std::size_t GarbageSize = 256;
// Past the 1,024 bytes a client may keep for the headers of a reply.
constexpr std::size_t FillerSize = 1100;

const std::string HtmlPage = "<html><head><title>Quotes</title></head>"
                             "<body><p>The quote service is resting.</p></body></html>\r\n";

} // namespace

QuoteService::QuoteService(const ServerOptions& options, Replies replies)
    : options_(options), replies_(std::move(replies)), demoWalk_(options.seed),
      source_(MakeQuoteSource(options.source, demoWalk_)) {
    http_.set_keep_alive_max_count(1'000'000);
    http_.set_keep_alive_timeout(ConnectionIdleTimeout.count());
    http_.Get(QuoteRoutePattern(), [this](const httplib::Request& request, httplib::Response& response) {
        AnswerQuote(request, response);
    });
    http_.Get("/stats", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(stats_.Text(), "text/plain");
    });
    http_.Get("/stats/reset", [this](const httplib::Request&, httplib::Response& response) {
        stats_.Reset();
        response.set_content(stats_.Text(), "text/plain");
    });
}

void QuoteService::Shutdown() {
    // The flag goes up first, so a connection whose wait on the source is cut short finds it
    // raised and takes no further request.
    stop_.Raise();
    source_->Abort();
}

bool QuoteService::IsQuoteRequest(const RequestHead& head) {
    return (head.method == "GET" || head.method == "HEAD") && head.Path() == QuoteProtocol::Path;
}

QuotePlan QuoteService::Plan(const std::string& symbol) const {
    QuotePlan plan;
    plan.fault = options_.fault;
    // An entry replaces the general fault completely: under "--fault 500", a symbol with a fixed
    // body gets the entry's own fault, which is None unless set.
    if (const auto* entry = replies_.Find(symbol)) {
        plan.fault = entry->fault;
        plan.fixedBody = entry->body;
    }
    plan.delay = options_.delay;
    if (plan.fault.kind == FaultMode::Kind::Delay) {
        // The two delays add up: "--delay 200" with "delay:300" waits 500 ms. The waiting itself
        // is done by the connection loop.
        plan.delay += std::chrono::milliseconds(plan.fault.amount);
    }
    return plan;
}

void QuoteService::AnswerQuote(const httplib::Request& request, httplib::Response& response) {
    using Kind = FaultMode::Kind;
    const auto symbol = SymbolFromTarget(request.target);
    const auto plan = Plan(symbol);
    const auto now = std::time(nullptr);
    const auto lastModified = HttpDate(now);
    if (plan.fixedBody) {
        response.set_header("Last-Modified", lastModified);
        response.set_content(*plan.fixedBody, "text/csv");
        return;
    }
    switch (plan.fault.kind) {
    case Kind::ServerError:
        response.status = 500;
        response.set_content("Internal Server Error\r\n", "text/plain");
        return;
    case Kind::Size:
        response.set_header("Last-Modified", lastModified);
        response.set_content(PatternBytes(plan.fault.amount), "application/octet-stream");
        return;
    case Kind::Garbage:
        response.set_header("Last-Modified", lastModified);
        response.set_content(NoiseBytes(options_.seed, symbol, GarbageSize), "application/octet-stream");
        return;
    case Kind::Html:
        response.set_header("Last-Modified", lastModified);
        response.set_content(HtmlPage, "text/html");
        return;
    case Kind::LongHeaders:
        // Leaves the switch instead of returning, so the reply is an ordinary quote with an
        // overlong header added.
        response.set_header("X-Filler", std::string(FillerSize, 'x'));
        break;
    // None, Delay and NoLastModified continue to the source. Hang and the raw kinds were dealt
    // with by the connection loop before the library was called.
    default:
        break;
    }
    AnswerFromSource(*source_, request, response);
    // Removed after the source has answered, since erasing earlier would not undo a header the
    // source sets.
    if (plan.fault.kind == Kind::NoLastModified) {
        response.headers.erase("Last-Modified");
    }
}
