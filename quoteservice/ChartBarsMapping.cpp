#include "ChartBarsMapping.h"

#include "core/Exchanges.h"
#include "quoteservice/ChartReplyFields.h"
#include "quoteservice/PlainReasons.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using namespace std::chrono_literals;

// The most decimals a price is shown in.
constexpr double MostDecimals = 8;
// An offset from UTC beyond this is no offset any clock uses.
constexpr double LargestOffset = 18 * 3600;

// A moment as the exchange's clock read it, held as UTC (see ChartData.h).
QDateTime ExchangeClock(const QJsonObject& meta, qint64 secondsSinceEpoch) {
    const auto time = ExchangeTime(meta, secondsSinceEpoch);
    return QDateTime(time.date(), time.time(), Qt::UTC);
}

QString TextAt(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString().simplified();
}

// The sessions of one trading day, exchange clock held as UTC; invalid where the reply named none.
struct DaySessions {
    ChartSession pre;
    ChartSession regular;
    ChartSession post;
};

// The span of one day's periods: from the first start to the last end (a break between them is the day's).
ChartSession SpanOfPeriods(const QJsonObject& meta, const QJsonArray& periods) {
    ChartSession span;
    for (const auto& period : periods) {
        const auto start = Seconds(period.toObject().value(QLatin1String("start")));
        const auto end = Seconds(period.toObject().value(QLatin1String("end")));
        if (!start || !end || *end < *start) {
            continue;
        }
        const auto from = ExchangeClock(meta, *start);
        const auto to = ExchangeClock(meta, *end);
        if (!span.start.isValid() || from < span.start) {
            span.start = from;
        }
        if (!span.end.isValid() || to > span.end) {
            span.end = to;
        }
    }
    return span;
}

// tradingPeriods by trading day. It comes as an array of per-day arrays of regular periods, or, for a reply
// with pre- and post-market prices, as an object {pre, regular, post} of such arrays.
std::map<QDate, DaySessions> TradingDays(const QJsonObject& meta) {
    std::map<QDate, DaySessions> days;
    const auto add = [&](const QJsonValue& perDay, ChartSession DaySessions::*which) {
        for (const auto& day : perDay.toArray()) {
            const auto span = SpanOfPeriods(meta, day.toArray());
            if (span.start.isValid()) {
                days[span.start.date()].*which = span;
            }
        }
    };
    const auto periods = meta.value(QLatin1String("tradingPeriods"));
    if (periods.isArray()) {
        add(periods, &DaySessions::regular);
    } else if (periods.isObject()) {
        add(periods.toObject().value(QLatin1String("pre")), &DaySessions::pre);
        add(periods.toObject().value(QLatin1String("regular")), &DaySessions::regular);
        add(periods.toObject().value(QLatin1String("post")), &DaySessions::post);
    }
    return days;
}

// currentTradingPeriod: the session under way, or after the close the next one.
DaySessions CurrentSessions(const QJsonObject& meta) {
    const auto current = meta.value(QLatin1String("currentTradingPeriod")).toObject();
    const auto session = [&](const char* key) {
        return SpanOfPeriods(meta, QJsonArray{current.value(QLatin1String(key))});
    };
    return {session("pre"), session("regular"), session("post")};
}

// currentTradingPeriod's times of day moved onto another date, as far apart as they were.
DaySessions MovedOnto(const DaySessions& current, const QDate& date) {
    const auto& anchor = current.regular.start.isValid() ? current.regular.start : current.pre.start;
    if (!anchor.isValid()) {
        return {};
    }
    const auto days = anchor.date().daysTo(date);
    const auto move = [days](const ChartSession& session) {
        return session.start.isValid() ? ChartSession{session.start.addDays(days), session.end.addDays(days)}
                                       : ChartSession{};
    };
    return {move(current.pre), move(current.regular), move(current.post)};
}

bool Holds(const ChartSession& session, const QDateTime& time) {
    return session.start.isValid() && session.start <= time && time <= session.end;
}

ChartBar::Session SessionOf(const DaySessions& day, const QDateTime& time) {
    if (!day.regular.start.isValid()) {
        return ChartBar::Session::Regular;
    }
    if (time < day.regular.start) {
        return ChartBar::Session::Pre;
    }
    return time < day.regular.end ? ChartBar::Session::Regular : ChartBar::Session::Post;
}

// Every bar the reply holds, in time order; a figure it gives as null or leaves out is empty.
std::vector<ChartBar> ReadBars(const QJsonObject& meta, const QJsonObject& result) {
    const auto times = result.value(QLatin1String("timestamp")).toArray();
    const auto quote = result.value(QLatin1String("indicators"))
                           .toObject()
                           .value(QLatin1String("quote"))
                           .toArray()
                           .at(0)
                           .toObject();
    const auto series = [&](const char* key) { return quote.value(QLatin1String(key)).toArray(); };
    const auto opens = series("open");
    const auto highs = series("high");
    const auto lows = series("low");
    const auto closes = series("close");
    const auto volumes = series("volume");
    const auto at = [](const QJsonArray& values, qsizetype i) -> std::optional<double> {
        if (i < values.size() && values[i].isDouble() && std::isfinite(values[i].toDouble())) {
            return values[i].toDouble();
        }
        return std::nullopt;
    };
    std::vector<ChartBar> bars;
    for (qsizetype i = 0; i < times.size(); ++i) {
        const auto time = Seconds(times[i]);
        if (!time) {
            continue;
        }
        ChartBar bar;
        bar.time = ExchangeClock(meta, *time);
        bar.open = at(opens, i);
        bar.high = at(highs, i);
        bar.low = at(lows, i);
        bar.close = at(closes, i);
        bar.volume = at(volumes, i);
        // Some index replies carry 0 where they have no figure.
        if (bar.close && *bar.close != 0) {
            for (auto* figure : {&bar.open, &bar.high, &bar.low}) {
                if (*figure == 0.0) {
                    figure->reset();
                }
            }
        }
        bars.push_back(bar);
    }
    std::stable_sort(bars.begin(), bars.end(),
                     [](const ChartBar& a, const ChartBar& b) { return a.time < b.time; });
    return bars;
}

// The day a one-day chart draws: the day of the last bar inside one of the reply's trading periods, else the
// day holding the most bars (the later of equals). After the close currentTradingPeriod already names the
// next session, and a reply may end with a stray bar of the next day, so neither alone says which day it is.
QDate DayDrawn(const std::vector<ChartBar>& bars, const std::map<QDate, DaySessions>& days) {
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        const auto day = days.find(bar->time.date());
        if (day != days.end() &&
            (Holds(day->second.pre, bar->time) || Holds(day->second.regular, bar->time) ||
             Holds(day->second.post, bar->time))) {
            return bar->time.date();
        }
    }
    std::map<QDate, int> counts;
    for (const auto& bar : bars) {
        ++counts[bar.time.date()];
    }
    QDate most;
    int mostBars = 0;
    for (const auto& [date, count] : counts) {
        if (count >= mostBars) {
            most = date;
            mostBars = count;
        }
    }
    return most;
}

// The close of the trading day before the one drawn: the last regular close of the latest earlier day in the
// reply, else its last close of any session; else chartPreviousClose when the day drawn is the reply's first
// (it is the close before the reply's first bar); else previousClose, which belongs to the day of the last
// trade.
std::optional<double> BaseOf(const std::vector<ChartBar>& bars, const QDate& drawn, const QJsonObject& meta) {
    const auto earlier = std::find_if(bars.rbegin(), bars.rend(),
                                      [&](const ChartBar& bar) { return bar.time.date() < drawn; });
    if (earlier == bars.rend()) {
        return NumberAt(meta, bars.front().time.date() == drawn ? "chartPreviousClose" : "previousClose");
    }
    const auto day = earlier->time.date();
    std::optional<double> anySession;
    for (auto bar = earlier; bar != bars.rend() && bar->time.date() == day; ++bar) {
        if (bar->close && bar->session == ChartBar::Session::Regular) {
            return bar->close;
        }
        if (bar->close && !anySession) {
            anySession = bar->close;
        }
    }
    return anySession ? anySession : NumberAt(meta, "previousClose");
}

// A one-day chart: the bars of the day drawn alone, on an axis from its pre-market start to its post-market
// end (else its regular session's), widened to any bar of the day beyond them, and the day's base.
void LayOutOneDay(ChartBars& chart, std::vector<ChartBar> bars, const QJsonObject& meta) {
    const auto days = TradingDays(meta);
    const auto current = CurrentSessions(meta);
    // A day's trading periods, else currentTradingPeriod's times of day on that date.
    const auto sessionsOn = [&](const QDate& date) {
        const auto found = days.find(date);
        return found != days.end() ? found->second : MovedOnto(current, date);
    };
    const auto drawn = DayDrawn(bars, days);
    const auto sessions = sessionsOn(drawn);
    for (auto& bar : bars) {
        bar.session = SessionOf(bar.time.date() == drawn ? sessions : sessionsOn(bar.time.date()), bar.time);
    }
    chart.base = BaseOf(bars, drawn, meta);
    std::erase_if(bars, [&](const ChartBar& bar) { return bar.time.date() != drawn; });
    chart.bars = std::move(bars);

    for (const auto* session : {&sessions.pre, &sessions.regular, &sessions.post}) {
        if (session->start.isValid() && (!chart.axisStart.isValid() || session->start < chart.axisStart)) {
            chart.axisStart = session->start;
        }
        if (session->end.isValid() && (!chart.axisEnd.isValid() || session->end > chart.axisEnd)) {
            chart.axisEnd = session->end;
        }
    }
    if (!chart.bars.empty()) {
        if (!chart.axisStart.isValid() || chart.bars.front().time < chart.axisStart) {
            chart.axisStart = chart.bars.front().time;
        }
        if (!chart.axisEnd.isValid() || chart.bars.back().time > chart.axisEnd) {
            chart.axisEnd = chart.bars.back().time;
        }
    }
}

// Bars of a day or longer have no session; shorter ones fall in their day's periods.
void MarkSessions(std::vector<ChartBar>& bars, const QJsonObject& meta, std::chrono::seconds granularity) {
    if (granularity >= 24h) {
        return;
    }
    const auto days = TradingDays(meta);
    for (auto& bar : bars) {
        if (const auto day = days.find(bar.time.date()); day != days.end()) {
            bar.session = SessionOf(day->second, bar.time);
        }
    }
}

QList<ChartRange> ValidRanges(const QJsonObject& meta) {
    QList<ChartRange> ranges;
    for (const auto& word : meta.value(QLatin1String("validRanges")).toArray()) {
        if (const auto range = ChartRangeFromWord(word.toString()); range && !ranges.contains(*range)) {
            ranges.append(*range);
        }
    }
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

// What the reply tells of the code. The previous close and the 52-week range belong to today only in a reply
// for one day: chartPreviousClose is the close before the range's first bar, and some replies carry the day's
// own range as the 52-week one.
ChartDetails DetailsOf(const std::string& code, const QJsonObject& result, bool dayReply) {
    const auto meta = result.value(QLatin1String("meta")).toObject();
    ChartDetails details;
    details.code = QString::fromStdString(code);
    details.name = TextAt(meta, "longName");
    if (details.name.isEmpty()) {
        details.name = TextAt(meta, "shortName");
    }
    details.exchangeCode = TextAt(meta, "exchangeName");
    details.exchange = TextAt(meta, "fullExchangeName");
    if (details.exchange.isEmpty()) {
        details.exchange = ExchangeNameOfCode(details.code);
    }
    if (details.exchange.isEmpty()) {
        details.exchange = details.exchangeCode;
    }
    details.currency = TextAt(meta, "currency");
    details.instrumentType = TextAt(meta, "instrumentType");
    if (const auto hint = NumberAt(meta, "priceHint"); hint && *hint >= 0 && std::floor(*hint) == *hint) {
        details.priceHint = static_cast<int>(std::min(*hint, MostDecimals));
    }
    if (const auto offset = NumberAt(meta, "gmtoffset"); offset && std::fabs(*offset) <= LargestOffset) {
        details.utcOffsetSeconds = static_cast<int>(*offset);
    }
    details.validRanges = ValidRanges(meta);
    const auto current = CurrentSessions(meta);
    details.pre = current.pre;
    details.regular = current.regular;
    details.post = current.post;

    const auto day = ReadDayFigures(result, dayReply);
    details.last = day.last;
    details.previousClose = day.previousClose;
    if (day.last && day.previousClose) {
        details.change = *day.last - *day.previousClose;
    }
    details.dayHigh = day.high;
    details.dayLow = day.low;
    if (day.lastTrade.isValid()) {
        details.lastTrade = QDateTime(day.lastTrade.date(), day.lastTrade.time(), Qt::UTC);
    }
    if (dayReply) {
        details.fiftyTwoWeekHigh = NumberAt(meta, "fiftyTwoWeekHigh");
        details.fiftyTwoWeekLow = NumberAt(meta, "fiftyTwoWeekLow");
        if (details.fiftyTwoWeekHigh == details.dayHigh && details.fiftyTwoWeekLow == details.dayLow) {
            details.fiftyTwoWeekHigh.reset();
            details.fiftyTwoWeekLow.reset();
        }
    }
    return details;
}

// The reply's first result, or the answer when it holds none.
struct ReadReply {
    std::optional<QJsonObject> result;
    ChartAnswer failure;
};

ReadReply FirstResult(const std::string& code, long httpStatus, std::string_view body) {
    using Outcome = ChartAnswer::Outcome;
    if (httpStatus == 422) {
        return {std::nullopt, ChartFailure(Outcome::RangeRefused, RangeRefusedSentence(code))};
    }
    if (httpStatus == 429) {
        return {std::nullopt, ChartFailure(Outcome::Unavailable, ThrottledSentence())};
    }
    QJsonParseError parseError{};
    const auto reply = QJsonDocument::fromJson(
        QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())), &parseError);
    const auto chart = reply.object().value(QLatin1String("chart")).toObject();
    const auto error = chart.value(QLatin1String("error"));
    const bool whole = parseError.error == QJsonParseError::NoError;
    if (whole && (httpStatus == 200 || httpStatus == 404) &&
        error.toObject().value(QLatin1String("code")).toString() == QLatin1String("Not Found")) {
        return {std::nullopt, ChartFailure(Outcome::UnknownCode, UnknownCodeSentence(code))};
    }
    const auto result = chart.value(QLatin1String("result")).toArray();
    if (!whole || httpStatus != 200 || (!error.isUndefined() && !error.isNull()) ||
        !result.at(0).isObject()) {
        return {std::nullopt, ChartFailure(Outcome::Unavailable, NoChartSentence(code))};
    }
    return {result.at(0).toObject(), {}};
}

} // namespace

ChartAnswer ChartFailure(ChartAnswer::Outcome outcome, std::string_view sentence) {
    ChartAnswer answer;
    answer.outcome = outcome;
    answer.reason = QString::fromUtf8(sentence.data(), static_cast<qsizetype>(sentence.size()));
    return answer;
}

ChartAnswer MapChartBars(const std::string& code, ChartRange range, long httpStatus, std::string_view body) {
    const auto read = FirstResult(code, httpStatus, body);
    if (!read.result) {
        return read.failure;
    }
    const auto& result = *read.result;
    const auto meta = result.value(QLatin1String("meta")).toObject();
    ChartAnswer answer;
    auto& chart = answer.chart;
    chart.range = range;
    chart.details = DetailsOf(code, result, range == ChartRange::OneDay);
    chart.granularity = TextAt(meta, "dataGranularity");
    chart.granularitySpan = ChartSpanOfGranularity(chart.granularity);
    if (chart.granularitySpan == 0s) {
        chart.granularity = QString::fromLatin1(ChartAskFor(range).interval);
        chart.granularitySpan = ChartSpanOfGranularity(chart.granularity);
    }
    auto bars = ReadBars(meta, result);
    if (!bars.empty() && range == ChartRange::OneDay) {
        LayOutOneDay(chart, std::move(bars), meta);
    } else {
        MarkSessions(bars, meta, chart.granularitySpan);
        chart.bars = std::move(bars);
    }
    const bool anyClose = std::any_of(chart.bars.begin(), chart.bars.end(),
                                      [](const ChartBar& bar) { return bar.close.has_value(); });
    answer.outcome = anyClose ? ChartAnswer::Outcome::Bars : ChartAnswer::Outcome::NoBars;
    if (!anyClose) {
        chart.bars.clear();
        chart.base.reset();
        chart.axisStart = chart.axisEnd = QDateTime();
    }
    return answer;
}

std::optional<ChartDetails> MapDayDetails(const std::string& code, long httpStatus, std::string_view body) {
    const auto read = FirstResult(code, httpStatus, body);
    if (!read.result) {
        return std::nullopt;
    }
    return DetailsOf(code, *read.result, true);
}

void TakeDayFigures(ChartDetails& details, const ChartDetails& day) {
    details.last = day.last;
    details.change = day.change;
    details.dayHigh = day.dayHigh;
    details.dayLow = day.dayLow;
    details.previousClose = day.previousClose;
    details.lastTrade = day.lastTrade;
    details.fiftyTwoWeekHigh = day.fiftyTwoWeekHigh;
    details.fiftyTwoWeekLow = day.fiftyTwoWeekLow;
}
