#pragma once

#include "quoteservice/DemoWalk.h"
#include "quoteservice/QuoteSource.h"
#include "quoteservice/server/Options.h"
#include "quoteservice/server/Replies.h"
#include "quoteservice/server/RequestHead.h"
#include "quoteservice/server/Stats.h"
#include "quoteservice/server/StopFlag.h"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// The HTTP library answers ordinary requests; the connection loop hands it one request at a time on our own
// socket, because some faults must be written past the library.
class HttpFront : public httplib::Server {
public:
    bool Answer(httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
        return process_request(stream, closeConnection, connectionClosed, nullptr);
    }
};

// How one quote request is to be answered.
struct QuotePlan {
    FaultMode fault;
    std::optional<std::string> fixedBody;
    std::chrono::milliseconds delay{0};
};

// Everything quote-server's connections share: the source of the prices, the fault modes and fixed replies,
// the counts and the stop flag.
class QuoteService {
public:
    QuoteService(const ServerOptions& options, Replies replies);

    static bool IsQuoteRequest(const RequestHead& head);
    QuotePlan Plan(const std::string& symbol) const;
    std::string NextLine(const std::string& symbol) { return demoWalk_.NextLine(symbol, std::time(nullptr)); }

    Stats& Counts() { return stats_; }
    StopFlag& Stop() { return stop_; }
    HttpFront& Http() { return http_; }

    // Raises the stop flag and ends the source's waits on the network.
    void Shutdown();

private:
    void AnswerQuote(const httplib::Request& request, httplib::Response& response);

    ServerOptions options_;
    Replies replies_;
    DemoWalk demoWalk_;
    std::unique_ptr<QuoteSource> source_;
    Stats stats_;
    StopFlag stop_;
    HttpFront http_;
};
