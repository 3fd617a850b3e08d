#pragma once

#include "quoteservice/QuoteCache.h"
#include "quoteservice/QuoteSource.h"
#include "quoteservice/UpstreamFetcher.h"

#include <chrono>
#include <mutex>
#include <string>

struct LiveSettings {
    std::string chartUrl; // empty: PELLORY_CHART_URL, else the public chart endpoint
    std::string caBundle; // empty: the system's CA store
    std::chrono::seconds cacheTime{15};
    std::size_t cacheSize = 2048;
    // After the host could not be reached or did not answer in time, answers fail at once for this long.
    std::chrono::seconds restTime{30};
};

// Quotes from the chart endpoint, one request per code and cache time; errors are cached like quotes.
class LiveSource : public QuoteSource {
public:
    // Throws FileError when libcurl cannot start.
    explicit LiveSource(const LiveSettings& settings);

    SourceAnswer Answer(const std::string& symbol) override;
    void Abort() override { fetcher_.Abort(); }

private:
    SourceAnswer Fetch(const std::string& symbol);

    std::string baseUrl_;
    std::string host_;
    LiveSettings settings_;
    UpstreamFetcher fetcher_;
    QuoteCache cache_;
    std::mutex restMutex_;
    QuoteCache::Clock::time_point restUntil_{};
    std::string restReason_;
};
