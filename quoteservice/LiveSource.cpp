#include "LiveSource.h"

#include "quoteservice/ChartMapping.h"
#include "quoteservice/PlainReasons.h"

namespace {

std::string OneLine(std::string text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

} // namespace

LiveSource::LiveSource(const LiveSettings& settings)
    : baseUrl_(ChartBaseUrl(settings.chartUrl)), host_(HostOfUrl(baseUrl_)), settings_(settings),
      fetcher_(settings.caBundle), cache_(settings.cacheTime, settings.cacheSize) {}

SourceAnswer LiveSource::Answer(const std::string& symbol) {
    if (!IsAskableCode(symbol)) {
        return UnknownCodeAnswer(symbol);
    }
    if (auto kept = cache_.Find(symbol, QuoteCache::Clock::now())) {
        return *kept;
    }
    {
        std::lock_guard lock(restMutex_);
        if (QuoteCache::Clock::now() < restUntil_) {
            return {503, restReason_ + "\r\n", std::time(nullptr)};
        }
    }
    const auto answer = Fetch(symbol);
    cache_.Keep(symbol, answer, QuoteCache::Clock::now());
    return answer;
}

SourceAnswer LiveSource::Fetch(const std::string& symbol) {
    const auto result = fetcher_.Fetch(ChartRequestUrl(baseUrl_, symbol));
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
    if (result.outcome == Outcome::Unreachable || result.outcome == Outcome::TimedOut) {
        std::lock_guard lock(restMutex_);
        restUntil_ = QuoteCache::Clock::now() + settings_.restTime;
        restReason_ = reason;
    }
    return {status, reason + "\r\n", std::time(nullptr)};
}
