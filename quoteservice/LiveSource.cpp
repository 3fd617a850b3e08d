#include "LiveSource.h"

#include "quoteservice/ChartMapping.h"
#include "quoteservice/PlainReasons.h"

#include <algorithm>
#include <set>

namespace {

std::string OneLine(std::string text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

bool IsRefusal(const FetchResult& result) {
    return result.outcome == FetchResult::Outcome::Reply && (result.status == 429 || result.status == 503);
}

// For a request fetched ahead and dropped unsent when a new list no longer held its code; nothing waits on
// it.
SourceAnswer NotAskedAnswer() {
    return {503, "not asked: the code left the list before its request was sent\r\n", std::time(nullptr)};
}

} // namespace

LiveSource::LiveSource(const LiveSettings& settings)
    : baseUrl_(ChartBaseUrl(settings.chartUrl)), host_(HostOfUrl(baseUrl_)), settings_(settings),
      cache_(settings.cacheTime, settings.cacheSize), breaker_(settings.clock), fetcher_(settings.caBundle) {}

SourceAnswer LiveSource::Answer(const std::string& symbol) {
    if (!IsAskableCode(symbol)) {
        return UnknownCodeAnswer(symbol);
    }
    Pending pending;
    {
        std::lock_guard lock(mutex_);
        Asked(symbol);
        if (auto kept = cache_.Find(symbol, QuoteCache::Clock::now())) {
            return *kept;
        }
        if (const auto found = underWay_.find(symbol); found != underWay_.end()) {
            found->second.asked = true;
            pending = found->second.answer;
        } else if (auto resting = RestingAnswer()) {
            return *resting;
        } else {
            pending = Start(symbol, true);
        }
    }
    return pending.get();
}

void LiveSource::Prefetch(const std::vector<std::string>& codes) {
    std::vector<Unsent> dropped;
    {
        std::lock_guard lock(mutex_);
        ahead_.clear();
        std::copy_if(codes.begin(), codes.end(), std::back_inserter(ahead_), IsAskableCode);
        // What an earlier list left queued and no refresh will ask for goes; what something waits on stays.
        const std::set<std::string> listed(ahead_.begin(), ahead_.end());
        dropped = Withdraw(
            [&listed](const std::string& symbol, const UnderWay& request) {
                return !request.asked && !listed.contains(symbol);
            },
            NotAskedAnswer());
        asked_ = 0;
        started_ = 0;
        launched_.clear();
        TopUp();
    }
    Settle(dropped);
}

void LiveSource::Settle(std::vector<Unsent>& unsent) {
    for (auto& request : unsent) {
        request.promise->set_value(std::move(request.answer));
    }
}

std::vector<LiveSource::Unsent> LiveSource::Withdraw(const Which& which, const SourceAnswer& answer) {
    std::vector<Unsent> unsent;
    for (auto request = underWay_.begin(); request != underWay_.end();) {
        if (which(request->first, request->second) && fetcher_.Withdraw(request->second.ticket)) {
            unsent.push_back({std::move(request->second.promise), answer});
            request = underWay_.erase(request);
        } else {
            ++request;
        }
    }
    return unsent;
}

std::optional<SourceAnswer> LiveSource::RestingAnswer() {
    if (const auto open = breaker_.IsOpen()) {
        return SourceAnswer{503, BreakerReplyBody(open->until, open->reason), std::time(nullptr)};
    }
    if (QuoteCache::Clock::now() < restUntil_) {
        return SourceAnswer{503, restReason_ + "\r\n", std::time(nullptr)};
    }
    return std::nullopt;
}

LiveSource::Pending LiveSource::Start(const std::string& symbol, bool asked) {
    auto promise = std::make_shared<std::promise<SourceAnswer>>();
    Pending pending = promise->get_future().share();
    const auto ticket = fetcher_.Submit(
        ChartRequestUrl(baseUrl_, symbol),
        [this, symbol, promise](const FetchResult& result) { Finished(symbol, result, promise); });
    underWay_.insert_or_assign(symbol, UnderWay{pending, promise, ticket.value_or(0), asked});
    if (!ticket) {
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

void LiveSource::TopUp() {
    while (!launched_.empty() && launched_.front() < asked_) {
        launched_.pop_front();
    }
    started_ = std::max(started_, asked_);
    while (launched_.size() < PrefetchDepth && started_ < ahead_.size()) {
        const auto& code = ahead_[started_];
        if (!IsFreshOrUnderWay(code)) {
            if (RestingAnswer()) {
                return; // the rows ask again once the endpoint may be asked
            }
            Start(code, false);
            launched_.push_back(started_);
        }
        ++started_;
    }
}

void LiveSource::Finished(const std::string& symbol, const FetchResult& result,
                          const std::shared_ptr<std::promise<SourceAnswer>>& promise) {
    SourceAnswer answer = Mapped(symbol, result);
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
        if (result.outcome != FetchResult::Outcome::Aborted) {
            cache_.Keep(symbol, answer, QuoteCache::Clock::now());
        }
    }
    std::vector<Unsent> unsent;
    {
        std::lock_guard lock(mutex_);
        underWay_.erase(symbol);
        if (result.outcome == FetchResult::Outcome::Unreachable ||
            result.outcome == FetchResult::Outcome::TimedOut) {
            restUntil_ = QuoteCache::Clock::now() + settings_.restTime;
            restReason_ = OneLine(answer.body);
        }
        // The endpoint is not to be asked now: nothing queued goes out, and whatever waits hears why at once.
        if (const auto resting = RestingAnswer()) {
            unsent = Withdraw([](const std::string&, const UnderWay&) { return true; }, *resting);
        }
    }
    promise->set_value(std::move(answer));
    Settle(unsent);
}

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
