#pragma once

#include "quoteservice/QuoteSource.h"

#include <cstdint>
#include <memory>

// The quote service inside another program: it listens on 127.0.0.1 at a port the system picks and answers
// on threads of its own until it is stopped or destroyed. Stopping ends every upstream request at once.
class EmbeddedQuoteService {
public:
    // Throws FileError when it cannot listen.
    explicit EmbeddedQuoteService(const SourceSettings& source);
    ~EmbeddedQuoteService();
    EmbeddedQuoteService(const EmbeddedQuoteService&) = delete;
    EmbeddedQuoteService& operator=(const EmbeddedQuoteService&) = delete;

    std::uint16_t Port() const;
    bool IsDemo() const;
    void Stop();

private:
    struct Running;
    std::unique_ptr<Running> running_;
};
