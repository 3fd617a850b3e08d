/*
 * Works out chart geometry as plain numbers: round values for the price axis, an x for each bar,
 * and labelled places on the time axis. ChartTimeline's constructor fixes the axis and the bars'
 * places once; Nearest and Ticks then read them. It keeps a reference to the ChartBars, which must
 * outlive it unchanged. Bars must be in time order, since Nearest searches the places by halving.
 */
#include "ChartPlot.h"

#include <QLocale>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using namespace std::chrono_literals;

// How the time axis of a range beyond one day is labelled: by the time its bars span, whatever their
// granularity, so years stay told apart.
enum class TickEvery { Day, Month, Year };

constexpr qint64 MostDaysLabelledByDay = 45;
constexpr qint64 MostDaysLabelledByMonth = 800;

TickEvery TickKind(const ChartBars& chart) {
    // Needs at least one bar; Ticks returns before this when there are none. 2 January to 16
    // February is 45 days, still labelled by day.
    const qint64 days = chart.bars.front().time.daysTo(chart.bars.back().time);
    if (days <= MostDaysLabelledByDay) {
        return TickEvery::Day;
    }
    return days <= MostDaysLabelledByMonth ? TickEvery::Month : TickEvery::Year;
}

int PeriodOf(const QDate& date, TickEvery kind) {
    switch (kind) {
    case TickEvery::Day:
        return int(date.toJulianDay());
    case TickEvery::Month:
        // Numbers months across years, so the same month of two years differs: December 2023 gives
        // 24288, January 2024 gives 24289.
        return date.year() * 12 + date.month();
    case TickEvery::Year:
        break;
    }
    return date.year();
}

QString TickText(const ChartBars& chart, const QDateTime& time, TickEvery kind, bool first) {
    const QLocale english = QLocale::c();
    switch (kind) {
    case TickEvery::Day:
        return english.toString(time, chart.range == ChartRange::FiveDays ? QStringLiteral("ddd HH:mm")
                                                                          : QStringLiteral("d MMM"));
    case TickEvery::Month:
        return english.toString(time, first || time.date().month() == 1 ? QStringLiteral("MMM yyyy")
                                                                        : QStringLiteral("MMM"));
    case TickEvery::Year:
        break;
    }
    return english.toString(time, QStringLiteral("yyyy"));
}

} // namespace

QList<double> RoundSteps(double low, double high, int most) {
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || most < 1) {
        return {};
    }
    // The largest power of ten not above the ideal step. Ten times it is always wide enough to
    // fit, so it serves as the fallback when no factor below does.
    const double power = std::pow(10.0, std::floor(std::log10((high - low) / most)));
    double step = 10 * power;
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        const double candidate = factor * power;
        // Counts the multiples inside the range. For 319.35 to 329.44 and most 5, a step of 1
        // gives 10, a step of 2 gives 5: 320 to 328.
        if (std::floor(high / candidate) - std::ceil(low / candidate) + 1 <= most) {
            step = candidate;
            break;
        }
    }
    QList<double> steps;
    const double first = std::ceil(low / step);
    // Multiplies afresh for each step, so rounding errors don't add up.
    for (int k = 0; k <= most && (first + k) * step <= high; ++k) {
        steps << (first + k) * step;
    }
    return steps;
}

bool JoinsPrevious(const ChartBars& chart, int index) {
    if (index <= 0 || std::size_t(index) >= chart.bars.size()) {
        return false;
    }
    const ChartBar& before = chart.bars[std::size_t(index) - 1];
    const ChartBar& bar = chart.bars[std::size_t(index)];
    if (!before.close || !bar.close) {
        return false;
    }
    if (chart.range == ChartRange::OneDay && chart.granularitySpan > 0s) {
        // With 300-second bars, a jump of 600 seconds still joins and 601 breaks the line.
        return before.time.secsTo(bar.time) <= 2 * chart.granularitySpan.count();
    }
    return true;
}

ChartTimeline::ChartTimeline(const ChartBars& chart, double left, double width)
    : chart_(chart), left_(left), width_(width), axisStart_(chart.axisStart), axisEnd_(chart.axisEnd) {
    const std::size_t count = chart.bars.size();
    xs_.resize(count);
    if (count == 0) {
        return;
    }
    if (chart.range == ChartRange::OneDay) {
        // A day without a schedule spans its bars.
        if (!axisStart_.isValid() || !axisEnd_.isValid() || axisEnd_ <= axisStart_) {
            axisStart_ = chart.bars.front().time;
            // The added bar length, at least a minute, gives the last bar room and keeps a single
            // bar's span above zero.
            axisEnd_ = chart.bars.back().time.addSecs(std::max<qint64>(chart.granularitySpan.count(), 60));
        }
        for (std::size_t i = 0; i < count; ++i) {
            xs_[i] = TimeX(chart.bars[i].time);
        }
        const double span = double(axisStart_.secsTo(axisEnd_));
        barWidth_ = width * double(std::max<qint64>(chart.granularitySpan.count(), 60)) / span;
        return;
    }
    barWidth_ = width / double(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Half a step puts x at the middle of the bar's slot: 4 bars across 100 from 0 sit at
        // 12.5, 37.5, 62.5 and 87.5.
        xs_[i] = left + (double(i) + 0.5) * barWidth_;
    }
}

// Used for one day only, once the constructor has settled the axis. Times outside the axis give an
// x outside the chart's width; nothing is clamped.
double ChartTimeline::TimeX(const QDateTime& time) const {
    const double span = double(axisStart_.secsTo(axisEnd_));
    return left_ + double(axisStart_.secsTo(time)) / span * width_;
}

int ChartTimeline::Nearest(double x) const {
    if (xs_.empty()) {
        return -1;
    }
    const auto after = std::lower_bound(xs_.begin(), xs_.end(), x);
    if (after == xs_.begin()) {
        return 0;
    }
    if (after == xs_.end()) {
        return int(xs_.size()) - 1;
    }
    const auto before = after - 1;
    // A tie goes to the earlier bar.
    return int((x - *before <= *after - x ? before : after) - xs_.begin());
}

QList<ChartTimeline::Tick> ChartTimeline::Ticks() const {
    QList<Tick> ticks;
    if (xs_.empty()) {
        return ticks;
    }
    if (chart_.range == ChartRange::OneDay) {
        const QDateTime start = axisStart_;
        // Rounds down to the hour, then up if that is before the start: 09:30 gives 10:00.
        QDateTime hour(start.date(), QTime(start.time().hour(), 0), Qt::UTC);
        if (hour < start) {
            hour = hour.addSecs(3600);
        }
        // A day's axis spans a day at most; the bound holds whatever the reply said.
        for (int i = 0; i < 48 && hour <= axisEnd_; ++i, hour = hour.addSecs(3600)) {
            ticks << Tick{TimeX(hour), QLocale::c().toString(hour, QStringLiteral("HH:mm"))};
        }
        return ticks;
    }
    const TickEvery kind = TickKind(chart_);
    for (std::size_t i = 0; i < chart_.bars.size(); ++i) {
        const QDateTime& time = chart_.bars[i].time;
        // The first bar seldom opens its month or year, so there only a change of period earns a
        // label.
        const bool starts =
            i == 0 ? kind == TickEvery::Day
                   : PeriodOf(time.date(), kind) != PeriodOf(chart_.bars[i - 1].time.date(), kind);
        if (starts) {
            // The label belongs at the left edge of the bar's slot, where the new period begins.
            ticks << Tick{xs_[i] - barWidth_ / 2, TickText(chart_, time, kind, ticks.isEmpty())};
        }
    }
    return ticks;
}
