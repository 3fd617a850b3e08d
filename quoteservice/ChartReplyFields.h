#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>

// How the chart endpoint's replies are read, field by field: shared by the day quote and the bars of a range,
// so both take a figure, a time and the day's range by one rule.

// A number the object holds under key; none when it is missing, null, text or not finite.
std::optional<double> NumberAt(const QJsonObject& object, const char* key);

// Seconds since 1970 as the reply gives them; none for a value no clock could read.
std::optional<qint64> Seconds(const QJsonValue& value);

// A moment as the exchange's clock read it: by the exchange's time zone when the reply names one this system
// knows, else by the reply's offset from UTC, which cannot follow a change to or from summer time.
QDateTime ExchangeTime(const QJsonObject& meta, qint64 secondsSinceEpoch);

// The day a reply's meta tells of. A figure the meta lacks is taken, in a reply for one day, from its bars on
// the exchange's date of the last trade (a longer range's bars may span more than that day); the last price
// only widens a range the reply gave.
struct DayFigures {
    std::optional<double> last;
    // previousClose, else chartPreviousClose when that is the close before today (a range=1d reply).
    std::optional<double> previousClose;
    std::optional<double> open;
    std::optional<double> high;
    std::optional<double> low;
    std::optional<double> volume;
    QDateTime lastTrade; // exchange time; invalid when the reply gave none
};

// result: one element of the reply's chart.result. dayReply: the reply covers one day (range=1d).
DayFigures ReadDayFigures(const QJsonObject& result, bool dayReply);
