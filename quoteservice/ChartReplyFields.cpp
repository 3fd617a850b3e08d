#include "ChartReplyFields.h"

#include <QJsonArray>
#include <QTimeZone>

#include <cmath>

std::optional<double> NumberAt(const QJsonObject& object, const char* key) {
    const auto value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<qint64> Seconds(const QJsonValue& value) {
    constexpr double Latest = 1e11; // past the year 5000
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::fabs(value.toDouble()) > Latest) {
        return std::nullopt;
    }
    return static_cast<qint64>(value.toDouble());
}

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

namespace {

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

} // namespace

DayFigures ReadDayFigures(const QJsonObject& result, bool dayReply) {
    const auto meta = result.value(QLatin1String("meta")).toObject();
    DayFigures day;
    day.last = NumberAt(meta, "regularMarketPrice");
    day.previousClose = NumberAt(meta, "previousClose");
    if (!day.previousClose && dayReply) {
        day.previousClose = NumberAt(meta, "chartPreviousClose");
    }
    TodaysBars bars;
    if (const auto when = Seconds(meta.value(QLatin1String("regularMarketTime")))) {
        day.lastTrade = ExchangeTime(meta, *when);
        if (dayReply) {
            bars = BarsOn(day.lastTrade.date(), meta, result);
        }
    }
    // The reply's own day figures come first; today's bars stand in for those it lacks. The last price can
    // only widen a range the source gave: a range the source did not give is not made up from it.
    const auto dayFigure = [&](const char* key, std::optional<double> fromBars) {
        const std::optional<double> given = NumberAt(meta, key);
        return given ? given : fromBars;
    };
    day.open = dayFigure("regularMarketOpen", bars.open);
    day.high = dayFigure("regularMarketDayHigh", bars.high);
    day.low = dayFigure("regularMarketDayLow", bars.low);
    day.volume = dayFigure("regularMarketVolume", bars.volume);
    if (day.last && day.high && *day.last > *day.high) {
        day.high = day.last;
    }
    if (day.last && day.low && *day.last < *day.low) {
        day.low = day.last;
    }
    return day;
}
