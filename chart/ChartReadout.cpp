/*
 * Puts a chart into sentences: one bar's readout, the range's summary and a bar's time in the
 * table. The readout and the summary take their starting point from the same ReferenceOf, so both
 * measure moves alike, and they write prices through ChartFigures. How a time is worded follows
 * from the bars' length, the range and whether the bars cross a year. A bar without a close counts
 * as having no prices throughout. Nothing here keeps state between calls.
 */
#include "ChartReadout.h"

#include "chart/ChartFigures.h"
#include "chart/ChartWords.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <chrono>
#include <cmath>

namespace {

using namespace std::chrono_literals;

// The context has to match the one given to QT_TRANSLATE_NOOP in ReadoutText, or those phrases
// would not be found in a translation.
QString tr(const char* text) {
    return QCoreApplication::translate("Chart", text);
}

// Day and month names in the words the quote line uses, whatever the desktop's language.
QString DateText(const QDateTime& time, const QString& format) {
    return QLocale::c().toString(time, format);
}

bool MonthlyBars(const ChartBars& chart) {
    // 28 days is the shortest month, so a month's span passes whatever its length, while weekly
    // bars do not.
    return chart.granularitySpan >= std::chrono::seconds(28 * 24h);
}

bool SpansYears(const ChartBars& chart) {
    return !chart.bars.empty() &&
           chart.bars.front().time.date().year() != chart.bars.back().time.date().year();
}

// When a bar was: to the minute for bars shorter than a day, else its day, else its month.
QString MomentText(const ChartBars& chart, const QDateTime& time) {
    if (IntradayBars(chart)) {
        return DateText(time, QStringLiteral("ddd d MMM HH:mm"));
    }
    if (MonthlyBars(chart)) {
        return DateText(time, QStringLiteral("MMM yyyy"));
    }
    return DateText(time, QStringLiteral("ddd d MMM yyyy"));
}

// Where in the range a high or low was: "at 10:35" on one day, "on Fri 13 Dec", "in Mar 2020".
QString PlaceText(const ChartBars& chart, const QDateTime& time) {
    if (chart.range == ChartRange::OneDay) {
        return tr("at %1").arg(DateText(time, QStringLiteral("HH:mm")));
    }
    if (MonthlyBars(chart)) {
        return tr("in %1").arg(DateText(time, QStringLiteral("MMM yyyy")));
    }
    return tr("on %1").arg(
        DateText(time, SpansYears(chart) ? QStringLiteral("ddd d MMM yyyy") : QStringLiteral("ddd d MMM")));
}

// "13 Nov", the range's first bar as a point to count from.
QString SinceText(const ChartBars& chart, const QDateTime& time) {
    if (MonthlyBars(chart)) {
        return DateText(time, QStringLiteral("MMM yyyy"));
    }
    if (chart.range == ChartRange::OneDay) {
        return DateText(time, QStringLiteral("HH:mm"));
    }
    return DateText(time, SpansYears(chart) ? QStringLiteral("d MMM yyyy") : QStringLiteral("d MMM"));
}

int FirstClose(const ChartBars& chart) {
    for (std::size_t i = 0; i < chart.bars.size(); ++i) {
        if (chart.bars[i].close) {
            return int(i);
        }
    }
    return -1;
}

int LastClose(const ChartBars& chart) {
    // Tests before it decrements, so the unsigned index never wraps: 3 bars are visited as 2, 1,
    // 0, and an empty chart not at all.
    for (std::size_t i = chart.bars.size(); i-- > 0;) {
        if (chart.bars[i].close) {
            return int(i);
        }
    }
    return -1;
}

// What a move is measured against: the day's base on one day, else the range's first close; and how that
// point is named.
struct Reference {
    double value = 0;
    QString phrase;
};

// Empty only when the chart has no close to count from and, on one day, no base either. A one-day
// chart without a base falls back to its first close, named by its time, as "since 09:30".
std::optional<Reference> ReferenceOf(const ChartBars& chart) {
    if (chart.range == ChartRange::OneDay && chart.base) {
        return Reference{*chart.base, RangeMovePhrase(ChartRange::OneDay)};
    }
    const int first = FirstClose(chart);
    if (first < 0) {
        return std::nullopt;
    }
    const ChartBar& bar = chart.bars[std::size_t(first)];
    return Reference{*bar.close, tr("since %1").arg(SinceText(chart, bar.time))};
}

// "up 1.2 (0.4 %)", "down 0.5 (0.2 %)" or "unchanged"; the percentage left out against a reference of 0.
QString MoveText(double from, double to, const ChartFigures& figures) {
    const double change = to - from;
    // Judged by the written figures, so the text never says "up" beside a change that shows as
    // zero.
    if (figures.Price(std::fabs(change)) == figures.Price(0)) {
        return tr("unchanged");
    }
    QString text = (change > 0 ? tr("up %1") : tr("down %1")).arg(figures.Size(change));
    if (from != 0) {
        // Percent drops the sign, as "up" or "down" already tells it. From 321.66 to 328.88 the
        // change is 7.22, which is 2.2 %.
        text += QStringLiteral(" (%1)").arg(figures.Percent(change / std::fabs(from) * 100));
    }
    return text;
}

} // namespace

bool IntradayBars(const ChartBars& chart) {
    if (chart.granularitySpan > 0s) {
        // A bar of exactly 24 hours counts as a daily one.
        return chart.granularitySpan < std::chrono::seconds(24h);
    }
    return chart.range == ChartRange::OneDay || chart.range == ChartRange::FiveDays ||
           chart.range == ChartRange::OneMonth;
}

QString ReadoutText(const ChartBars& chart, int index, const ChartFigures& figures) {
    // ChartTimeline::Nearest gives -1 for a chart without bars; that index yields an empty text
    // here.
    if (index < 0 || std::size_t(index) >= chart.bars.size()) {
        return {};
    }
    const ChartBar& bar = chart.bars[std::size_t(index)];
    const QString moment = MomentText(chart, bar.time);
    // A missing close decides alone: an open, high or low the bar may still have is not read out.
    if (!bar.close) {
        return tr("%1: no prices").arg(moment);
    }
    QStringList parts;
    const auto add = [&](const char* name, const std::optional<double>& value) {
        if (value) {
            parts << tr(name).arg(figures.Price(*value));
        }
    };
    // The macro marks the phrases for the translation tools, which can't see them through the
    // variable that the lambda hands to tr. A value that is missing leaves its part out.
    add(QT_TRANSLATE_NOOP("Chart", "open %1"), bar.open);
    add(QT_TRANSLATE_NOOP("Chart", "high %1"), bar.high);
    add(QT_TRANSLATE_NOOP("Chart", "low %1"), bar.low);
    add(QT_TRANSLATE_NOOP("Chart", "close %1"), bar.close);
    if (bar.volume) {
        parts << tr("volume %1").arg(figures.Volume(*bar.volume));
    }
    QString text = moment + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    // This bar has a close, so a reference is found. On longer ranges the first bar with a close
    // is measured against itself and reads "unchanged".
    if (const auto reference = ReferenceOf(chart)) {
        text +=
            QStringLiteral("; ") + MoveText(reference->value, *bar.close, figures) + u' ' + reference->phrase;
    }
    return text;
}

QString SummaryText(const ChartBars& chart, const ChartFigures& figures) {
    const int last = LastClose(chart);
    const auto reference = ReferenceOf(chart);
    // Both checks are needed: a one-day chart can have a base to measure from and still no bar
    // with a close.
    if (last < 0 || !reference) {
        return tr("No prices for this range.");
    }
    const double to = *chart.bars[std::size_t(last)].close;
    const QString currency = chart.details.currency.isEmpty() ? QString() : u' ' + chart.details.currency;
    // One day keeps the reference's own phrase, since its move may count from the base or from the
    // first close; other ranges are named as a whole.
    const QString phrase =
        chart.range == ChartRange::OneDay ? reference->phrase : RangeMovePhrase(chart.range);
    const double change = to - reference->value;
    QString text;
    if (figures.Price(std::fabs(change)) == figures.Price(0)) {
        text = tr("Unchanged %1, at %2%3").arg(phrase, figures.Price(to), currency);
    } else {
        // Carries its own leading space, so the sentence has no double gap when the percentage is
        // left out against a reference of 0.
        const QString percent = reference->value != 0
                                    ? u' ' + figures.Percent(change / std::fabs(reference->value) * 100)
                                    : QString();
        text = (change > 0 ? tr("Up%1 %2, from %3 to %4%5") : tr("Down%1 %2, from %3 to %4%5"))
                   .arg(percent, phrase, figures.Price(reference->value), figures.Price(to), currency);
    }

    const ChartBar* high = nullptr;
    const ChartBar* low = nullptr;
    // A bar without a high or low stands in with its close. The strict comparisons keep the
    // earliest bar among equals, so a high reached twice is placed at its first time. LastClose
    // found a bar with a close, so both pointers are set after the loop.
    for (const ChartBar& bar : chart.bars) {
        if (!bar.close) {
            continue;
        }
        if (!high || bar.high.value_or(*bar.close) > high->high.value_or(*high->close)) {
            high = &bar;
        }
        if (!low || bar.low.value_or(*bar.close) < low->low.value_or(*low->close)) {
            low = &bar;
        }
    }
    text += tr("; high %1 %2, low %3 %4.")
                .arg(figures.Price(high->high.value_or(*high->close)), PlaceText(chart, high->time),
                     figures.Price(low->low.value_or(*low->close)), PlaceText(chart, low->time));
    return text;
}

// With the year first and fixed digits, the texts sort in time order.
QString TableTimeText(const ChartBars& chart, const ChartBar& bar) {
    return DateText(bar.time,
                    IntradayBars(chart) ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
}
