#include "ChartMapping.h"

#include "core/Exchanges.h"
#include "quoteservice/PlainReasons.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

const char* const DefaultChartUrl = "https://query1.finance.yahoo.com/v8/finance/chart/";

namespace {

constexpr int DefaultDecimals = 2;
constexpr int MostDecimals = 6;
// Beyond these a number is noise, and its whole units would not fit in 64 bits.
constexpr double LargestPrice = 1e9;
constexpr double LargestVolume = 1e15;

SourceAnswer Failure(int status, const std::string& reason) {
    return {status, reason + "\r\n", std::time(nullptr)};
}

std::optional<double> NumberAt(const QJsonObject& object, const char* key) {
    const auto value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
}

// Seconds since 1970 as the reply gives them; none for a value no clock could read.
std::optional<qint64> Seconds(const QJsonValue& value) {
    constexpr double Latest = 1e11; // past the year 5000
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::fabs(value.toDouble()) > Latest) {
        return std::nullopt;
    }
    return static_cast<qint64>(value.toDouble());
}

// Whole units of the last decimal place, so the float noise of the reply rounds away once.
long long Units(double value, int decimals) {
    return std::llround(value * std::pow(10.0, decimals));
}

std::string UnitsText(long long units, int decimals) {
    const bool negative = units < 0;
    const auto magnitude = static_cast<unsigned long long>(negative ? -units : units);
    unsigned long long scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    std::string text = std::to_string(magnitude / scale);
    if (decimals > 0) {
        const auto fraction = std::to_string(magnitude % scale);
        text += "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return (negative ? "-" : "") + text;
}

std::string PriceOrNa(const std::optional<double>& value, int decimals) {
    return value ? UnitsText(Units(*value, decimals), decimals) : "N/A";
}

// A moment as the exchange's clock read it: by the exchange's time zone when the reply names one this system
// knows, else by the reply's offset from UTC, which cannot follow a change to or from summer time.
QDateTime ExchangeTime(const QJsonObject& meta, qint64 secondsSinceEpoch) {
    const auto zoneName = meta.value(QLatin1String("exchangeTimezoneName")).toString();
    if (!zoneName.isEmpty()) {
        const QTimeZone zone(zoneName.toUtf8());
        if (zone.isValid()) {
            return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, zone);
        }
    }
    const auto offset = NumberAt(meta, "gmtoffset").value_or(0);
    if (std::fabs(offset) > 18 * 3600) {
        return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC);
    }
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::OffsetFromUTC, static_cast<int>(offset));
}

// The quote line's "6/4/2024" and "4:00pm".
std::string LineDate(const QDate& day) {
    return std::to_string(day.month()) + "/" + std::to_string(day.day()) + "/" + std::to_string(day.year());
}

std::string LineTime(const QTime& clock) {
    const int hour = clock.hour() % 12 == 0 ? 12 : clock.hour() % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d%s", hour, clock.minute(), clock.hour() < 12 ? "am" : "pm");
    return text;
}

std::string EnglishDay(const QDate& day) {
    return QLocale::c().toString(day, QStringLiteral("d MMM yyyy")).toStdString();
}

// The bars of the reply that fall on the exchange's date of the last trade; after the close the endpoint
// may already send the next session's period, so the date of the trade alone says which day is today.
struct TodaysBars {
    std::optional<double> open;
    std::optional<double> high;
    std::optional<double> low;
    std::optional<double> volume;
};

TodaysBars BarsOn(const QDate& today, const QJsonObject& meta, const QJsonObject& result) {
    TodaysBars bars;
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
    const auto volumes = series("volume");
    // A null stands for an interval without trades.
    const auto at = [](const QJsonArray& values, qsizetype i) -> std::optional<double> {
        if (i < values.size() && values[i].isDouble() && std::isfinite(values[i].toDouble())) {
            return values[i].toDouble();
        }
        return std::nullopt;
    };
    for (qsizetype i = 0; i < times.size(); ++i) {
        const auto time = Seconds(times[i]);
        if (!time || ExchangeTime(meta, *time).date() != today) {
            continue;
        }
        if (const auto open = at(opens, i); open && !bars.open) {
            bars.open = open;
        }
        if (const auto high = at(highs, i); high && (!bars.high || *high > *bars.high)) {
            bars.high = high;
        }
        if (const auto low = at(lows, i); low && (!bars.low || *low < *bars.low)) {
            bars.low = low;
        }
        if (const auto volume = at(volumes, i)) {
            bars.volume = bars.volume.value_or(0) + *volume;
        }
    }
    return bars;
}

// A last trade this long before the start of the session the reply names is no current price.
constexpr qint64 LongestQuietSeconds = 10 * 24 * 3600;

// The status of a chart reply's error object: 404 for a code the endpoint does not know.
SourceAnswer ErrorObjectAnswer(const std::string& code, const QJsonValue& error, const std::string& host) {
    const auto text = [&](const char* key) { return error.toObject().value(QLatin1String(key)).toString(); };
    if (text("code") == QLatin1String("Not Found")) {
        return UnknownCodeAnswer(code);
    }
    auto description = text("description").toStdString();
    description = description.substr(0, description.find_first_of("\r\n"));
    return Failure(502, ReasonLine(NoPriceSentence(code),
                                   host + " refused the quote for " + code + ": " +
                                       (description.empty() ? std::string("no reason given") : description)));
}

SourceAnswer QuoteFromChart(const std::string& code, const QJsonObject& reply, const std::string& host) {
    const auto notFitting = [&](const std::string& what) {
        return Failure(502, ReasonLine(NoPriceSentence(code), host + " sent a chart reply for " + code +
                                                                  " that does not fit: " + what));
    };
    if (!reply.value(QLatin1String("chart")).isObject()) {
        return notFitting("no chart object");
    }
    const auto chart = reply.value(QLatin1String("chart")).toObject();
    const auto error = chart.value(QLatin1String("error"));
    if (!error.isUndefined() && !error.isNull()) {
        return ErrorObjectAnswer(code, error, host);
    }
    const auto result = chart.value(QLatin1String("result")).toArray();
    if (result.isEmpty() || !result[0].isObject()) {
        return notFitting("no result");
    }
    const auto first = result[0].toObject();
    const auto meta = first.value(QLatin1String("meta")).toObject();

    const auto last = NumberAt(meta, "regularMarketPrice");
    if (!last) {
        return notFitting("no regularMarketPrice");
    }
    auto previousClose = NumberAt(meta, "previousClose");
    if (!previousClose) {
        previousClose = NumberAt(meta, "chartPreviousClose");
    }
    if (!previousClose) {
        return notFitting("no previous close");
    }
    int decimals = DefaultDecimals;
    if (const auto hint = NumberAt(meta, "priceHint"); hint && *hint >= 0 && *hint <= MostDecimals) {
        decimals = static_cast<int>(*hint);
    }

    std::string date = "N/A";
    std::string time = "N/A";
    TodaysBars bars;
    if (const auto when = Seconds(meta.value(QLatin1String("regularMarketTime")))) {
        const auto traded = ExchangeTime(meta, *when);
        const auto sessionStart = Seconds(meta.value(QLatin1String("currentTradingPeriod"))
                                              .toObject()
                                              .value(QLatin1String("regular"))
                                              .toObject()
                                              .value(QLatin1String("start")));
        if (sessionStart && *sessionStart - *when > LongestQuietSeconds) {
            const auto session = ExchangeTime(meta, *sessionStart);
            return Failure(404, ReasonLine(NoTradeSinceSentence(EnglishDay(traded.date())),
                                           host + " last traded " + code + " at " +
                                               traded.toString(Qt::ISODate).toStdString() +
                                               ", more than 10 days before its session of " +
                                               session.date().toString(Qt::ISODate).toStdString()));
        }
        date = LineDate(traded.date());
        time = LineTime(traded.time());
        bars = BarsOn(traded.date(), meta, first);
    }

    // The reply's own day figures come first; today's bars stand in for those it lacks. The last price can
    // only widen a range the source gave: a range the source did not give is not made up from it.
    const auto dayFigure = [&](const char* key, std::optional<double> fromBars) {
        const std::optional<double> given = NumberAt(meta, key);
        return given ? given : fromBars;
    };
    const auto open = dayFigure("regularMarketOpen", bars.open);
    auto high = dayFigure("regularMarketDayHigh", bars.high);
    auto low = dayFigure("regularMarketDayLow", bars.low);
    const auto volume = dayFigure("regularMarketVolume", bars.volume);
    if (high && *last > *high) {
        high = last;
    }
    if (low && *last < *low) {
        low = last;
    }

    for (const auto& price : {last, previousClose, open, high, low}) {
        if (price && std::fabs(*price) >= LargestPrice) {
            return notFitting("a price out of range");
        }
    }
    if (volume && (*volume < 0 || *volume >= LargestVolume)) {
        return notFitting("a volume out of range");
    }
    const auto change = Units(*last, decimals) - Units(*previousClose, decimals);
    const auto fetched = std::time(nullptr);
    return {200,
            "\"" + code + "\"," + PriceOrNa(last, decimals) + ",\"" + date + "\",\"" + time + "\"," +
                (change < 0 ? "" : "+") + UnitsText(change, decimals) + "," + PriceOrNa(open, decimals) +
                "," + PriceOrNa(high, decimals) + "," + PriceOrNa(low, decimals) + "," +
                (volume ? std::to_string(std::llround(*volume)) : std::string("N/A")) + "\r\n",
            fetched};
}

} // namespace

std::string ChartBaseUrl(const std::string& setting) {
    if (!setting.empty()) {
        return setting;
    }
    const char* fromEnvironment = std::getenv("PELLORY_CHART_URL");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : DefaultChartUrl;
}

std::string HostOfUrl(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
    }
    return std::string(url.substr(0, url.find_first_of("/?#")));
}

std::string ChartSymbol(std::string_view code) {
    const auto dot = code.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        const QString suffix = QString::fromUtf8(code.substr(dot));
        const QStringView today = TodaysSuffix(suffix);
        if (today != suffix) {
            return std::string(code.substr(0, dot)) + today.toString().toStdString();
        }
    }
    return std::string(code);
}

bool IsAskableCode(std::string_view code) {
    // A quote mark, comma or line break would change the fields of the line the code is written into.
    if (code.empty() || code.size() > 64) {
        return false;
    }
    for (const unsigned char c : code) {
        if (c < 0x20 || c == 0x7f || c == '"' || c == ',') {
            return false;
        }
    }
    return true;
}

std::string ChartRequestUrl(std::string_view base, std::string_view code) {
    std::string url(base);
    for (const unsigned char c : ChartSymbol(code)) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            url += escape;
        }
    }
    return url + "?range=1d&interval=1d";
}

SourceAnswer UnknownCodeAnswer(const std::string& code) {
    return Failure(404, ReasonLine(UnknownCodeSentence(code), "no such code at the live source: " + code));
}

SourceAnswer MapChartReply(const std::string& code, long httpStatus, std::string_view body,
                           const std::string& host) {
    if (httpStatus == 429) {
        return Failure(503, ReasonLine(ThrottledSentence(),
                                       host + " is throttling quote requests (HTTP 429); try again later"));
    }
    QJsonParseError parseError{};
    const auto reply = QJsonDocument::fromJson(
        QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())), &parseError);
    const bool whole = parseError.error == QJsonParseError::NoError;
    const auto chart = reply.object().value(QLatin1String("chart")).toObject();
    if (httpStatus == 404 && whole && chart.contains(QLatin1String("error"))) {
        return ErrorObjectAnswer(code, chart.value(QLatin1String("error")), host);
    }
    if (httpStatus != 200) {
        return Failure(502,
                       ReasonLine(NoPriceSentence(code),
                                  host + " answered HTTP " + std::to_string(httpStatus) + " for " + code));
    }
    if (!whole) {
        return Failure(502, ReasonLine(NoPriceSentence(code),
                                       host + " sent a reply for " + code + " that is not whole JSON"));
    }
    return QuoteFromChart(code, reply.object(), host);
}
