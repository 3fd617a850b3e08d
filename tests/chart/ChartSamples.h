#pragma once

#include "chart/ChartService.h"
#include "core/ChartData.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

// Bars and details as the program's own service hands them to a chart window, built by hand in the shapes
// real replies take, and a service that answers from them.

namespace ChartSamples {

using namespace std::chrono_literals;

inline QDateTime At(const char* time) {
    return QDateTime::fromString(QString::fromLatin1(time), Qt::ISODate).toUTC();
}

inline ChartBar Bar(const char* time, std::optional<double> open, std::optional<double> high,
                    std::optional<double> low, std::optional<double> close, std::optional<double> volume,
                    ChartBar::Session session = ChartBar::Session::Regular) {
    return ChartBar{At(time), open, high, low, close, volume, session};
}

inline ChartBar Close(const char* time, double close,
                      ChartBar::Session session = ChartBar::Session::Regular) {
    return Bar(time, std::nullopt, std::nullopt, std::nullopt, close, std::nullopt, session);
}

// A US share on Friday 13 December 2024, its schedule of that day.
inline ChartDetails Share() {
    ChartDetails details;
    details.code = QStringLiteral("ACME");
    details.name = QStringLiteral("Acme Corp.");
    details.exchange = QStringLiteral("NasdaqGS");
    details.exchangeCode = QStringLiteral("NMS");
    details.currency = QStringLiteral("USD");
    details.instrumentType = QStringLiteral("EQUITY");
    details.priceHint = 2;
    details.utcOffsetSeconds = -5 * 3600;
    details.pre = {At("2024-12-13T04:00:00Z"), At("2024-12-13T09:30:00Z")};
    details.regular = {At("2024-12-13T09:30:00Z"), At("2024-12-13T16:00:00Z")};
    details.post = {At("2024-12-13T16:00:00Z"), At("2024-12-13T20:00:00Z")};
    details.last = 321.5;
    details.change = 1.04;
    details.dayHigh = 322.0;
    details.dayLow = 320.5;
    details.previousClose = 320.46;
    details.lastTrade = At("2024-12-13T16:00:00Z");
    details.fiftyTwoWeekHigh = 330.25;
    details.fiftyTwoWeekLow = 250.1;
    return details;
}

// One day of 5-minute bars: two before the open, a jump to the open, a bar without prices, and one after
// the close.
inline ChartBars OneDay() {
    ChartBars chart;
    chart.range = ChartRange::OneDay;
    chart.granularity = QStringLiteral("5m");
    chart.granularitySpan = 5min;
    chart.axisStart = At("2024-12-13T04:00:00Z");
    chart.axisEnd = At("2024-12-13T20:00:00Z");
    chart.base = 320.46;
    chart.details = Share();
    chart.bars = {
        Close("2024-12-13T08:00:00Z", 320.0, ChartBar::Session::Pre),
        Close("2024-12-13T08:05:00Z", 320.2, ChartBar::Session::Pre),
        Bar("2024-12-13T09:30:00Z", 321.1, 322.0, 320.5, 321.66, 1234567),
        Bar("2024-12-13T09:35:00Z", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
        Bar("2024-12-13T09:40:00Z", 321.6, 321.7, 320.9000000953674, 321.0, 20000),
        Close("2024-12-13T16:00:00Z", 321.5, ChartBar::Session::Post),
    };
    return chart;
}

// Five days of 15-minute bars, three of them drawn.
inline ChartBars FiveDays() {
    ChartBars chart;
    chart.range = ChartRange::FiveDays;
    chart.granularity = QStringLiteral("15m");
    chart.granularitySpan = 15min;
    chart.details = Share();
    chart.bars = {
        Bar("2024-12-11T09:30:00Z", 321.0, 322.1, 320.9, 321.66, 1000),
        Bar("2024-12-12T15:45:00Z", 320.0, 320.2, 319.35, 320.1, 2000),
        Bar("2024-12-13T15:30:00Z", 328.0, 329.44, 327.9, 328.88, 3000),
    };
    return chart;
}

// A fund's whole history, asked in months and answered in quarters; it has no 1-day or 5-day chart.
inline ChartBars FundMax() {
    ChartBars chart;
    chart.range = ChartRange::Max;
    chart.granularity = QStringLiteral("3mo");
    chart.granularitySpan = std::chrono::seconds(90 * 24h);
    chart.details.code = QStringLiteral("VFIAX");
    chart.details.name = QStringLiteral("Vanguard 500 Index Fund Admiral Shares");
    chart.details.currency = QStringLiteral("USD");
    chart.details.instrumentType = QStringLiteral("MUTUALFUND");
    chart.details.priceHint = 2;
    chart.details.validRanges = {ChartRange::OneMonth, ChartRange::SixMonths, ChartRange::YearToDate,
                                 ChartRange::OneYear,  ChartRange::FiveYears, ChartRange::Max};
    chart.bars = {
        Close("2000-01-01T00:00:00Z", 100.0),
        Close("2000-04-01T00:00:00Z", 110.0),
        Bar("2000-07-01T00:00:00Z", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
        Close("2000-10-01T00:00:00Z", 90.0),
    };
    return chart;
}

inline ChartAnswer Answer(const ChartBars& chart) {
    ChartAnswer answer;
    answer.outcome = chart.bars.empty() ? ChartAnswer::Outcome::NoBars : ChartAnswer::Outcome::Bars;
    answer.chart = chart;
    answer.fetchedAt = QDateTime(QDate(2024, 12, 13), QTime(14, 5));
    return answer;
}

inline ChartAnswer Failed(ChartAnswer::Outcome outcome, const QString& reason = {}) {
    ChartAnswer answer;
    answer.outcome = outcome;
    answer.reason = reason;
    return answer;
}

} // namespace ChartSamples

// Answers a chart window's asks from a table, as the program's own service does: later, on the window's
// thread, and never once the window is gone. Each ask is recorded with the object it named.
struct ChartStandIn {
    struct Ask {
        QString code;
        ChartRange range;
        QPointer<QObject> context;
    };
    QList<Ask> asks;
    QHash<int, ChartAnswer> answers; // by range; a range without one is never answered
    std::optional<ChartDetails> details;

    ChartService Service() {
        ChartService service;
        service.chart = [this](const QString& code, ChartRange range, QObject* context,
                               std::function<void(const ChartAnswer&)> done) {
            asks.append({code, range, context});
            const auto answer = answers.constFind(int(range));
            if (answer != answers.cend()) {
                QTimer::singleShot(0, context, [done, answer = *answer] { done(answer); });
            }
        };
        service.details = [this](const QString&) { return details; };
        return service;
    }
};
