#pragma once

#include "core/CodeSearch.h"
#include "quoteservice/KeptCharts.h"
#include "quoteservice/QuoteCache.h"
#include "quoteservice/QuoteSource.h"
#include "quoteservice/UpstreamBreaker.h"
#include "quoteservice/UpstreamFetcher.h"

#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct LiveSettings {
    std::string chartUrl; // empty: PELLORY_CHART_URL, else the public chart endpoint
    std::string caBundle; // empty: the system's CA store
    std::chrono::seconds cacheTime{15};
    std::size_t cacheSize = 2048;
    // A search's answer is kept longer: the names behind a text change seldom.
    std::chrono::seconds searchTime{10 * 60};
    std::size_t searchCacheSize = 256;
    // After the host could not be reached or did not answer in time, answers fail at once for this long.
    std::chrono::seconds restTime{30};
    // The wall clock the breaker keeps its rests by; empty: the system's.
    UpstreamBreaker::Clock clock;
};

// Quotes from the chart endpoint, one request per code and cache time; errors are cached like quotes. A code
// asked while its request is under way waits for that request. Prefetch asks ahead of the rows, in list
// order, at most PrefetchDepth codes beyond the last one asked. Charts go through the same fetcher, breaker
// and rest, one request per code and range at a time, each answer kept for its range's keep time; their
// details carry the day figures of the code's latest quote. So do searches, on the same host's search path:
// one request per text at a time, each answer kept for searchTime.
class LiveSource : public QuoteSource {
public:
    static constexpr std::size_t PrefetchDepth = 64;

    // Throws FileError when libcurl cannot start.
    explicit LiveSource(const LiveSettings& settings);

    SourceAnswer Answer(const std::string& symbol) override;
    void Prefetch(const std::vector<std::string>& codes) override;
    void Abort() override { fetcher_.Abort(); }
    void Chart(const std::string& code, ChartRange range, ChartDone done) override;
    std::optional<ChartDetails> Details(const std::string& code) override;
    void Search(const QString& text, SearchDone done) override;

private:
    using Pending = std::shared_future<SourceAnswer>;
    // All under mutex_.
    std::optional<SourceAnswer> RestingAnswer();
    Pending Start(const std::string& symbol);
    bool IsFreshOrUnderWay(const std::string& symbol);
    void Asked(const std::string& symbol);
    void TopUp();

    void Finished(const std::string& symbol, const FetchResult& result,
                  const std::shared_ptr<std::promise<SourceAnswer>>& promise);
    SourceAnswer Mapped(const std::string& symbol, const FetchResult& result);
    // Under mutex_: after a host that could not be reached or did not answer, every ask fails at once a
    // while.
    void RestAfter(const FetchResult& result, const std::string& reasonLine);

    // Under mutex_: false when the fetcher has stopped.
    bool StartChart(const std::string& code, ChartRange range);
    void ChartFinished(const std::string& code, ChartRange range, const FetchResult& result);
    // Under mutex_: the answer as the window gets it, with the day figures of the code's latest quote.
    ChartAnswer Served(const std::string& code, ChartAnswer answer) const;

    void SearchFinished(const std::string& text, const FetchResult& result);
    CodeSearchAnswer SearchAnswer(const FetchResult& result);

    std::string baseUrl_;
    std::string host_;
    LiveSettings settings_;
    QuoteCache cache_;
    UpstreamBreaker breaker_;
    std::mutex mutex_;
    QuoteCache::Clock::time_point restUntil_{};
    std::string restReason_;
    std::map<std::string, Pending> underWay_;
    KeptAnswers<CodeSearchAnswer> searches_;
    std::map<std::string, std::vector<SearchDone>> searchesUnderWay_;
    // The list handed over for fetching ahead; asked_ is past the last code a row asked for, started_ past
    // the last one looked at, and launched_ holds the places of those fetched ahead and not yet asked.
    std::vector<std::string> ahead_;
    std::size_t asked_ = 0;
    std::size_t started_ = 0;
    std::deque<std::size_t> launched_;
    KeptCharts charts_;
    // Last, so it stops (and its thread ends) before anything its requests write into goes.
    UpstreamFetcher fetcher_;
};
