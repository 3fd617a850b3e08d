/*
 * Answers quote requests over HTTP, either from the configured source or with a deliberately
 * faulty or fixed reply for testing clients. Plan decides per symbol which of these applies, and
 * AnswerQuote carries it out, asking the source only when no earlier case has answered. Refusal
 * checks a request head separately, giving a ready reply when the request is not to be served.
 * Shutdown ends the source's network waits, so that a handler blocked in one can return.
 */
#include "QuoteService.h"

#include <algorithm>

namespace {

// The route registered in the constructor is the same path written as a regular expression, so the
// two must change together.
constexpr const char* QuotePath = "/download/quotes.csv";
constexpr std::size_t GarbageSize = 256;
// Past the 1,024 bytes a client may keep for the headers of a reply.
constexpr std::size_t FillerSize = 1100;

const std::string HtmlPage = "<html><head><title>Quotes</title></head>"
                             "<body><p>The quote service is resting.</p></body></html>\r\n";

} // namespace

// source_ is made from book_, so book_ has to be constructed first; members are built in the order
// the class declares them, not the order written here.
QuoteService::QuoteService(const ServerOptions& options, Replies replies)
    : options_(options), replies_(std::move(replies)), book_(options.seed),
      source_(MakeQuoteSource(options.source, book_)) {
    http_.set_keep_alive_max_count(1'000'000);
    // count() drops the unit and the library takes seconds, so IdleTimeout must be a duration in
    // seconds.
    http_.set_keep_alive_timeout(IdleTimeout.count());
    // The library sends HEAD requests to the Get handler too, so this one serves both methods.
    http_.Get(R"(/download/quotes\.csv)",
              [this](const httplib::Request& request, httplib::Response& response) {
                  AnswerQuote(request, response);
              });
    // Without statistics the two routes below are never registered.
    if (!options.statistics) {
        return;
    }
    http_.Get("/stats", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(stats_.Text(), "text/plain");
    });
    http_.Get("/stats/reset", [this](const httplib::Request&, httplib::Response& response) {
        stats_.Reset();
        response.set_content(stats_.Text(), "text/plain");
    });
}

void QuoteService::Shutdown() {
    stop_.Raise();
    source_->Abort();
}

// Returns nothing when the request may go on. An empty onlyHost_ turns off both the method check
// and the host check.
std::optional<RawReply> QuoteService::Refusal(const RequestHead& head) const {
    if (onlyHost_.empty()) {
        return std::nullopt;
    }
    if (head.method != "GET" && head.method != "HEAD") {
        // Starts from the bad request reply and changes only what differs; HTTP requires a 405 to
        // name the permitted methods in Allow.
        auto reply = BadRequestReply();
        reply.statusLine = "HTTP/1.1 405 Method Not Allowed";
        reply.headers.insert(reply.headers.begin(), {"Allow", "GET, HEAD"});
        return reply;
    }
    // Header names are matched in any case, and the count must be exactly one: a missing or a
    // repeated Host is refused.
    const auto hosts = std::count_if(head.headers.begin(), head.headers.end(), [](const auto& header) {
        return EqualsIgnoringCase(header.first, "Host");
    });
    if (hosts != 1 || head.Header("Host") != onlyHost_) {
        return BadRequestReply();
    }
    return std::nullopt;
}

bool QuoteService::IsQuoteRequest(const RequestHead& head) {
    return (head.method == "GET" || head.method == "HEAD") && head.Path() == QuotePath;
}

QuotePlan QuoteService::Plan(const std::string& symbol) const {
    QuotePlan plan;
    plan.fault = options_.fault;
    // An entry for the symbol replaces the general fault altogether rather than adding to it.
    if (const auto* entry = replies_.Find(symbol)) {
        plan.fault = entry->fault;
        plan.fixedBody = entry->body;
    }
    plan.delay = options_.delay;
    if (plan.fault.kind == FaultMode::Kind::Delay) {
        // The fault's delay comes on top of the general one: 200 ms and a fault of 300 give 500
        // ms.
        plan.delay += std::chrono::milliseconds(plan.fault.amount);
    }
    return plan;
}

// Uses the plan's fixed body and fault; the plan's delay is not waited for here.
void QuoteService::AnswerQuote(const httplib::Request& request, httplib::Response& response) {
    using Kind = FaultMode::Kind;
    const auto symbol = SymbolFromTarget(request.target);
    const auto plan = Plan(symbol);
    const auto now = std::time(nullptr);
    const auto lastModified = HttpDate(now);
    // A fixed body wins over the fault, which is not looked at once there is one.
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
    // Unlike the cases above, this one goes on to the real answer, which then carries the extra
    // header.
    case Kind::LongHeaders:
        response.set_header("X-Filler", std::string(FillerSize, 'x'));
        break;
    default:
        break;
    }
    const auto answer = source_->Answer(symbol);
    response.status = answer.status;
    // An error from the source keeps its status and reason but gets no Last-Modified.
    if (answer.status != 200) {
        response.set_content(answer.body, "text/plain");
        return;
    }
    // The time the quote was had, so a HEAD and its GET answered from the same fetch agree.
    if (plan.fault.kind != Kind::NoLastModified) {
        response.set_header("Last-Modified", HttpDate(answer.lastModified));
    }
    response.set_content(answer.body, "text/csv");
}
