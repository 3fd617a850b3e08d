#pragma once

#include "core/ChartData.h"

#include <QList>
#include <QString>
#include <vector>

// Where a chart's parts go, free of painting: the price axis' round steps, each bar's place across the
// width, where the line breaks and where the time axis is labelled.

// The multiples of a round step (1, 2, 2.5 or 5 times a power of ten) that lie in [low, high], at most `most`
// of them and as many as fit.
QList<double> RoundSteps(double low, double high, int most);

// Whether the line runs from the bar before to this one: never across a gap (a bar without a close, or on
// one day a jump in time longer than twice the bars' granularity).
bool JoinsPrevious(const ChartBars& chart, int index);

// Each bar's place across [left, left + width]: by its time across the day's axis on one day, one step a bar
// on every other range, so nights and weekends leave no gaps.
class ChartTimeline {
public:
    ChartTimeline(const ChartBars& chart, double left, double width);

    double X(int index) const { return xs_[std::size_t(index)]; }
    // The room one bar has across.
    double BarWidth() const { return barWidth_; }
    // The bar drawn nearest to x; -1 when there are none.
    int Nearest(double x) const;

    struct Tick {
        double x;
        QString text;
    };
    // Where the time axis is labelled, left to right, in the exchange's time: the hours on one day; else at
    // the first bar of each day (with its time on 5 days), of each month, or of each year, as the bars span
    // weeks, months or years. The painter leaves out those that would overlap.
    QList<Tick> Ticks() const;

private:
    const ChartBars& chart_;
    double left_;
    double width_;
    QDateTime axisStart_;
    QDateTime axisEnd_;
    std::vector<double> xs_;
    double barWidth_ = 0;

    double TimeX(const QDateTime& time) const;
};
