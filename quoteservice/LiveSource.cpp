/*
 * Gets quotes, searches and charts from one HTTP endpoint while asking it as little as possible: a
 * call takes a kept answer, else joins the fetch under way, else reports that the endpoint is
 * resting, and only then submits a request. When a fetch ends, its callback maps the result,
 * informs the breaker, updates the shared state and releases those who wait. Quotes wait on shared
 * futures, searches and charts on lists of callbacks. The mutex guards the fetches under way, the
 * prefetch places, the rest time and the kept charts and searches; waiting and calling back happen
 * outside it.
 */
#include "LiveSource.h"

#include "quoteservice/ChartBarsMapping.h"
#include "quoteservice/ChartMapping.h"
#include "quoteservice/PlainReasons.h"
#include "quoteservice/SearchMapping.h"

#include <algorithm>

namespace {

std::string OneLine(std::string text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// Only these two statuses count against the breaker; a 404 or 500 is still an answer from a
// working endpoint.
bool IsRefusal(const FetchResult& result) {
    return result.outcome == FetchResult::Outcome::Reply && (result.status == 429 || result.status == 503);
}

} // namespace

// host_ is made from baseUrl_, so baseUrl_ must stay declared before it in the class: members are
// initialised in declaration order, whatever this list says.
LiveSource::LiveSource(const LiveSettings& settings)
    : baseUrl_(ChartBaseUrl(settings.chartUrl)), host_(HostOfUrl(baseUrl_)), settings_(settings),
      cache_(settings.cacheTime, settings.cacheSize), breaker_(settings.clock),
      searches_(settings.searchTime, settings.searchCacheSize), fetcher_(settings.caBundle) {}

SourceAnswer LiveSource::Answer(const std::string& symbol) {
    if (!IsAskableCode(symbol)) {
        return UnknownCodeAnswer(symbol);
    }
    Pending pending;
    {
        std::lock_guard lock(mutex_);
        // Comes before the cache is searched, so that a kept answer moves the prefetch window on
        // as well.
        Asked(symbol);
        if (auto kept = cache_.Find(symbol, QuoteCache::Clock::now())) {
            return *kept;
        }
        if (const auto found = underWay_.find(symbol); found != underWay_.end()) {
            pending = found->second;
        } else if (auto resting = RestingAnswer()) {
            return *resting;
        } else {
            pending = Start(symbol);
        }
    }
    // Waited for without the mutex: Finished has to lock it before it fulfils the promise, so
    // waiting inside the lock would never end.
    return pending.get();
}

void LiveSource::Prefetch(const std::vector<std::string>& codes) {
    std::lock_guard lock(mutex_);
    // A new list replaces the old one, but fetches already started run on and are found through
    // underWay_ or the cache.
    ahead_.clear();
    std::copy_if(codes.begin(), codes.end(), std::back_inserter(ahead_), IsAskableCode);
    asked_ = 0;
    started_ = 0;
    launched_.clear();
    TopUp();
}

// The reason not to ask the endpoint now, or nothing when it may be asked. An open breaker goes
// before a rest after a failed connection. The caller holds the mutex, which guards restUntil_ and
// restReason_.
std::optional<SourceAnswer> LiveSource::RestingAnswer() {
    if (const auto open = breaker_.IsOpen()) {
        return SourceAnswer{503, BreakerReplyBody(open->until, open->reason), std::time(nullptr)};
    }
    if (QuoteCache::Clock::now() < restUntil_) {
        return SourceAnswer{503, restReason_ + "\r\n", std::time(nullptr)};
    }
    return std::nullopt;
}

// The caller holds the mutex and has made sure that the symbol is not under way, since a second
// entry would replace the first.
LiveSource::Pending LiveSource::Start(const std::string& symbol) {
    // A promise cannot be copied; behind a shared pointer, the callback that captures it can be.
    auto promise = std::make_shared<std::promise<SourceAnswer>>();
    Pending pending = promise->get_future().share();
    underWay_.insert_or_assign(symbol, pending);
    const bool queued = fetcher_.Submit(
        ChartRequestUrl(baseUrl_, symbol),
        [this, symbol, promise](const FetchResult& result) { Finished(symbol, result, promise); });
    // No callback will come for a request that was not queued, so the promise is fulfilled here
    // with the stopping answer.
    if (!queued) {
        underWay_.erase(symbol);
        FetchResult stopped;
        stopped.outcome = FetchResult::Outcome::Aborted;
        promise->set_value(Mapped(symbol, stopped));
    }
    return pending;
}

bool LiveSource::IsFreshOrUnderWay(const std::string& symbol) {
    return underWay_.contains(symbol) || cache_.Find(symbol, QuoteCache::Clock::now()).has_value();
}

void LiveSource::Asked(const std::string& symbol) {
    // Rows ask in list order: the code is normally the next one, and never far beyond those fetched ahead.
    const auto end = std::min(ahead_.size(), std::max(started_, asked_ + PrefetchDepth));
    for (auto place = asked_; place < end; ++place) {
        if (ahead_[place] == symbol) {
            asked_ = place + 1;
            TopUp();
            return;
        }
    }
}

// Keeps up to PrefetchDepth codes launched ahead of the rows. A slot is freed when the rows pass
// its place, not when its fetch ends, so fast replies alone do not make it run further ahead.
void LiveSource::TopUp() {
    // Places are added in rising order, so those already passed are all at the front.
    while (!launched_.empty() && launched_.front() < asked_) {
        launched_.pop_front();
    }
    started_ = std::max(started_, asked_);
    while (launched_.size() < PrefetchDepth && started_ < ahead_.size()) {
        const auto& code = ahead_[started_];
        // A code that is fresh or under way takes no slot, which is why started_ can run more than
        // PrefetchDepth beyond asked_.
        if (!IsFreshOrUnderWay(code)) {
            if (RestingAnswer()) {
                return; // the rows ask again once the endpoint may be asked
            }
            Start(code);
            launched_.push_back(started_);
        }
        ++started_;
    }
}

void LiveSource::Finished(const std::string& symbol, const FetchResult& result,
                          const std::shared_ptr<std::promise<SourceAnswer>>& promise) {
    SourceAnswer answer = Mapped(symbol, result);
    // A refusal is not cached. While the breaker stays closed, the waiting callers get the reply
    // as mapped.
    if (IsRefusal(result)) {
        breaker_.Refused(result.retryAfter, host_ + " answered HTTP " + std::to_string(result.status));
        if (const auto open = breaker_.IsOpen()) {
            // The breaker answers for this code too until it closes; nothing is kept.
            answer = {503, BreakerReplyBody(open->until, open->reason), std::time(nullptr)};
        }
    } else {
        if (result.outcome == FetchResult::Outcome::Reply) {
            breaker_.Answered();
        }
        // Other failures are cached like replies, so repeated asks do not each wait for a timeout.
        // An abort tells nothing about the endpoint.
        if (result.outcome != FetchResult::Outcome::Aborted) {
            // Kept before the symbol leaves underWay_, so a caller arriving in between does not
            // start a second fetch.
            cache_.Keep(symbol, answer, QuoteCache::Clock::now());
        }
    }
    // What the chart window shows of the code comes from the reply its quote was made from.
    std::optional<ChartDetails> details;
    if (result.outcome == FetchResult::Outcome::Reply) {
        details = MapDayDetails(symbol, result.status, result.body);
    }
    {
        std::lock_guard lock(mutex_);
        underWay_.erase(symbol);
        RestAfter(result, OneLine(answer.body));
        if (details) {
            charts_.KeepDetails(symbol, *details);
        }
    }
    // Comes last, so that a woken caller finds the rest time and the details already in place.
    promise->set_value(std::move(answer));
}

// Only a failure to connect or a timeout starts a rest; refusals are left to the breaker. The
// caller holds the mutex.
void LiveSource::RestAfter(const FetchResult& result, const std::string& reasonLine) {
    if (result.outcome == FetchResult::Outcome::Unreachable ||
        result.outcome == FetchResult::Outcome::TimedOut) {
        restUntil_ = QuoteCache::Clock::now() + settings_.restTime;
        restReason_ = reasonLine;
    }
}

void LiveSource::Search(const QString& text, SearchDone done) {
    const QString searched = SearchedText(text);
    const std::string key = searched.toStdString();
    CodeSearchAnswer answer;
    {
        std::lock_guard lock(mutex_);
        if (auto kept = searches_.Find(key, QuoteCache::Clock::now())) {
            answer = std::move(*kept);
        } else if (const auto found = searchesUnderWay_.find(key); found != searchesUnderWay_.end()) {
            found->second.push_back(std::move(done));
            return;
        } else if (const auto resting = RestingAnswer()) {
            answer.failure = QString::fromStdString(OneLine(resting->body));
        } else {
            const bool queued =
                fetcher_.Submit(SearchRequestUrl(baseUrl_, searched),
                                [this, key](const FetchResult& result) { SearchFinished(key, result); });
            if (queued) {
                // Adding the callback after Submit loses nothing: SearchFinished needs the mutex
                // held here before it looks for those waiting.
                searchesUnderWay_[key].push_back(std::move(done));
                return;
            }
            answer.failure = QString::fromStdString(ServiceStoppedSentence());
        }
    }
    done(std::move(answer));
}

void LiveSource::SearchFinished(const std::string& text, const FetchResult& result) {
    const CodeSearchAnswer answer = SearchAnswer(result);
    std::vector<SearchDone> waiting;
    {
        std::lock_guard lock(mutex_);
        // A failed search is not kept, so the same text is asked again once no rest or open
        // breaker prevents it.
        if (answer.failure.isEmpty()) {
            searches_.Keep(text, answer, QuoteCache::Clock::now());
        }
        RestAfter(result, answer.failure.toStdString());
        if (const auto found = searchesUnderWay_.find(text); found != searchesUnderWay_.end()) {
            waiting = std::move(found->second);
            searchesUnderWay_.erase(found);
        }
    }
    for (auto& done : waiting) {
        done(answer);
    }
}

CodeSearchAnswer LiveSource::SearchAnswer(const FetchResult& result) {
    CodeSearchAnswer answer;
    const auto failed = [&answer](const std::string& reason) {
        answer.failure = QString::fromStdString(reason);
    };
    if (IsRefusal(result)) {
        const auto reason = host_ + " answered HTTP " + std::to_string(result.status);
        breaker_.Refused(result.retryAfter, reason);
        const auto open = breaker_.IsOpen();
        // The breaker may stay closed after a refusal; then the plain status is the reason.
        failed(open ? OneLine(BreakerReplyBody(open->until, open->reason)) : reason);
        return answer;
    }
    if (result.outcome != FetchResult::Outcome::Reply) {
        // Mapped uses the symbol only for replies, so an empty one will do here.
        failed(OneLine(Mapped({}, result).body));
        return answer;
    }
    breaker_.Answered();
    if (result.status != 200) {
        failed(host_ + " answered HTTP " + std::to_string(result.status) + " to a search");
    } else if (auto suggestions = MapSearchReply(result.body)) {
        answer.suggestions = std::move(*suggestions);
    } else {
        failed(host_ + " sent a search reply that is not the expected JSON");
    }
    return answer;
}

// Gives every outcome a status and a body: replies go through MapChartReply, while failures become
// 503, 504 or, for the rest, 502. A failure's body is one line, which is why the fetcher's error
// text is cut at its first line break.
SourceAnswer LiveSource::Mapped(const std::string& symbol, const FetchResult& result) {
    using Outcome = FetchResult::Outcome;
    if (result.outcome == Outcome::Reply) {
        return MapChartReply(symbol, result.status, result.body, host_);
    }
    int status = 502;
    std::string reason;
    switch (result.outcome) {
    case Outcome::Unreachable:
        status = 503;
        reason = ReasonLine(NoConnectionSentence(), "cannot reach " + host_ + ": " + OneLine(result.error));
        break;
    case Outcome::TimedOut:
        status = 504;
        reason =
            ReasonLine(NoConnectionSentence(), host_ + " did not answer in time: " + OneLine(result.error));
        break;
    case Outcome::Aborted:
        status = 503;
        reason = "the quote service is stopping";
        break;
    default:
        reason = ReasonLine(IsCertificateFailure(result.error) ? CertificateRefusedSentence()
                                                               : NoConnectionSentence(),
                            "the request to " + host_ + " failed: " + OneLine(result.error));
        break;
    }
    return {status, reason + "\r\n", std::time(nullptr)};
}

void LiveSource::Chart(const std::string& code, ChartRange range, ChartDone done) {
    using Outcome = ChartAnswer::Outcome;
    if (!IsAskableCode(code)) {
        done(ChartFailure(Outcome::UnknownCode, UnknownCodeSentence(code)));
        return;
    }
    ChartAnswer answer;
    std::vector<ChartDone> answered;
    {
        std::lock_guard lock(mutex_);
        // Chart ages are measured on the breaker's clock here and in ChartFinished, and the two
        // must agree.
        if (auto kept = charts_.Find(code, range, breaker_.Now())) {
            answer = Served(code, std::move(*kept));
            answered.push_back(std::move(done));
        } else if (charts_.IsUnderWay(code, range)) {
            charts_.Wait(code, range, std::move(done));
            return;
        } else if (const auto resting = RestingAnswer()) {
            answer = ChartFailure(Outcome::Unavailable, SentenceOf(resting->body));
            answered.push_back(std::move(done));
        } else {
            // Registered before the start, which marks the chart as under way. If the request is
            // not queued, Finish hands the callback back and clears that mark.
            charts_.Wait(code, range, std::move(done));
            if (StartChart(code, range)) {
                return;
            }
            answer = ChartFailure(Outcome::Unavailable, ServiceStoppedSentence());
            answered = charts_.Finish(code, range);
        }
    }
    // A kept answer still carries the time of its fetch; only a failure made here lacks one.
    if (!answer.fetchedAt.isValid()) {
        answer.fetchedAt =
            QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(breaker_.Now()));
    }
    for (auto& waiting : answered) {
        waiting(answer);
    }
}

std::optional<ChartDetails> LiveSource::Details(const std::string& code) {
    std::lock_guard lock(mutex_);
    return charts_.Details(code);
}

bool LiveSource::StartChart(const std::string& code, ChartRange range) {
    return fetcher_.Submit(
        ChartRangeRequestUrl(baseUrl_, code, range),
        [this, code, range](const FetchResult& result) { ChartFinished(code, range, result); });
}

void LiveSource::ChartFinished(const std::string& code, ChartRange range, const FetchResult& result) {
    using Outcome = ChartAnswer::Outcome;
    ChartAnswer answer;
    std::string reasonLine;
    if (result.outcome == FetchResult::Outcome::Reply) {
        answer = MapChartBars(code, range, result.status, result.body);
    } else if (result.outcome == FetchResult::Outcome::Aborted) {
        answer = ChartFailure(Outcome::Unavailable, ServiceStoppedSentence());
    } else {
        reasonLine = OneLine(Mapped(code, result).body);
        answer = ChartFailure(Outcome::Unavailable, SentenceOf(reasonLine));
    }
    if (IsRefusal(result)) {
        breaker_.Refused(result.retryAfter, host_ + " answered HTTP " + std::to_string(result.status));
        if (const auto open = breaker_.IsOpen()) {
            // This replaces whatever was mapped from the refusal, and being Unavailable it is not
            // kept.
            answer =
                ChartFailure(Outcome::Unavailable, SentenceOf(BreakerReplyBody(open->until, open->reason)));
        }
    } else if (result.outcome == FetchResult::Outcome::Reply) {
        breaker_.Answered();
    }
    const auto now = breaker_.Now();
    answer.fetchedAt = QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(now));
    std::vector<ChartDone> waiting;
    {
        std::lock_guard lock(mutex_);
        // Only what the endpoint said about the code is kept: a failure to reach it is not.
        if (answer.outcome != Outcome::Unavailable) {
            charts_.Keep(code, range, answer, now);
        }
        RestAfter(result, reasonLine);
        // Done under the same lock as Keep, so a new ask finds either the fetch under way or its
        // kept answer.
        waiting = charts_.Finish(code, range);
        // Applied after Keep, so the stored copy has the chart reply's own figures and each later
        // serving takes the newest day figures.
        answer = Served(code, std::move(answer));
    }
    for (auto& done : waiting) {
        done(answer);
    }
}

// Puts the details of the code's latest quote into a chart that has an outcome of Bars or NoBars;
// other answers pass unchanged. The caller holds the mutex, because charts_ does no locking.
ChartAnswer LiveSource::Served(const std::string& code, ChartAnswer answer) const {
    const bool drawn =
        answer.outcome == ChartAnswer::Outcome::Bars || answer.outcome == ChartAnswer::Outcome::NoBars;
    if (const auto day = charts_.Details(code); drawn && day) {
        TakeDayFigures(answer.chart.details, *day);
    }
    return answer;
}
