#include "DemoCharts.h"

#include "core/SampleList.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Session borders, placed directly on UTC by At with no exchange time zone or summer time, so they
// may only be compared with UTC times.
const QTime PreOpen(4, 0);
const QTime Open(9, 30);
const QTime Close(16, 0);
const QTime PostClose(20, 0);

bool IsWeekday(const QDate& date) {
    // Qt counts Monday as 1 and Sunday as 7.
    return date.dayOfWeek() <= 5;
}

QDate WeekdayOnOrBefore(QDate date) {
    while (!IsWeekday(date)) {
        date = date.addDays(-1);
    }
    return date;
}

QDateTime At(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

// Bars every step from first to before last on each day, none later than now.
void AddIntraday(std::vector<QDateTime>& times, const std::vector<QDate>& days, QTime first, QTime last,
                 int stepSeconds, const QDateTime& now) {
    for (const auto& day : days) {
        // A bar's time is its start, so none stands on last itself: five-minute bars from 4:00 to
        // 20:00 end with 19:55, 192 in a full day.
        for (auto time = At(day, first); time < At(day, last) && time <= now;
             time = time.addSecs(stepSeconds)) {
            times.push_back(time);
        }
    }
}

// The weekdays after from up to today, oldest first.
std::vector<QDate> WeekdaysAfter(const QDate& from, const QDate& today) {
    std::vector<QDate> days;
    for (auto day = from.addDays(1); day <= today; day = day.addDays(1)) {
        if (IsWeekday(day)) {
            days.push_back(day);
        }
    }
    return days;
}

// The day a one-day chart draws: today once its pre-market has begun, else the weekday before.
QDate DayDrawn(const QDateTime& now) {
    const auto today = WeekdayOnOrBefore(now.date());
    // Monday at 03:00 gives Friday. On a Sunday the first step has already gone back to Friday, so
    // the hour no longer matters.
    return today == now.date() && now.time() < PreOpen ? WeekdayOnOrBefore(today.addDays(-1)) : today;
}

std::vector<QDateTime> BarTimes(ChartRange range, const QDateTime& now, std::mt19937_64& random) {
    const auto today = now.date();
    const auto drawn = DayDrawn(now);
    std::vector<QDateTime> times;
    switch (range) {
    case ChartRange::OneDay:
        AddIntraday(times, {drawn}, PreOpen, PostClose, 5 * 60, now);
        break;
    case ChartRange::FiveDays: {
        // The drawn day is one of the five, and earlier weekdays go in at the front to keep the
        // bars oldest first. Between 4:00 and 9:30 on a weekday the drawn day is today but has no
        // regular bar yet, so only four days show.
        std::vector<QDate> days{drawn};
        while (days.size() < 5) {
            days.insert(days.begin(), WeekdayOnOrBefore(days.front().addDays(-1)));
        }
        AddIntraday(times, days, Open, Close, 15 * 60, now);
        break;
    }
    case ChartRange::OneMonth:
        AddIntraday(times, WeekdaysAfter(today.addMonths(-1), today), Open, Close, 3600, now);
        break;
    case ChartRange::SixMonths:
    case ChartRange::YearToDate:
    case ChartRange::OneYear: {
        // WeekdaysAfter leaves out its start day, so the year to date counts from 31 December to
        // let 1 January in.
        const auto from = range == ChartRange::SixMonths ? today.addMonths(-6)
                          : range == ChartRange::OneYear ? today.addYears(-1)
                                                         : QDate(today.year(), 1, 1).addDays(-1);
        for (const auto& day : WeekdaysAfter(from, today)) {
            // Today's daily bar appears only once the session has opened.
            if (At(day, Open) <= now) {
                times.push_back(At(day, Open));
            }
        }
        break;
    }
    case ChartRange::FiveYears: {
        // Weekly bars stand on the week's Monday.
        const auto first = today.addYears(-5);
        // Moves to the first Monday strictly after first: a Wednesday (3) goes 5 days on, a Monday
        // (1) a full 7.
        for (auto monday = first.addDays(8 - first.dayOfWeek()); At(monday, Open) <= now;
             monday = monday.addDays(7)) {
            times.push_back(At(monday, Open));
        }
        break;
    }
    case ChartRange::Max: {
        // Its history begins in a year of its own.
        const int firstYear = 1980 + static_cast<int>(random() % 30);
        for (QDate month(firstYear, 1, 1); month <= today; month = month.addMonths(1)) {
            times.push_back(At(month, Open));
        }
        break;
    }
    }
    return times;
}

// How far one bar may move, as a fraction of the price.
double StepSize(ChartRange range) {
    switch (range) {
    case ChartRange::OneDay:
        return 0.002;
    case ChartRange::FiveDays:
        return 0.003;
    case ChartRange::OneMonth:
        return 0.006;
    case ChartRange::FiveYears:
        return 0.03;
    case ChartRange::Max:
        return 0.06;
    // The three ranges with daily bars: six months, year to date and one year.
    default:
        return 0.015;
    }
}

double Cents(double price) {
    // The floor of one cent keeps the walk alive: each price is a multiple of the one before, so a
    // zero would stay zero.
    return std::max(0.01, std::round(price * 100) / 100);
}

// A fraction from -1 to 1 in thousandths, the same on every platform.
double Fraction(std::mt19937_64& random) {
    // The remainder is unsigned and must become an int before 1000 is taken off, or small values
    // would wrap round. A remainder of 500 gives -0.5.
    return static_cast<double>(static_cast<int>(random() % 2001) - 1000) / 1000.0;
}

ChartBar::Session SessionAt(const QTime& time) {
    // A border belongs to the session it begins: 9:30 is Regular, 16:00 is Post.
    return time < Open    ? ChartBar::Session::Pre
           : time < Close ? ChartBar::Session::Regular
                          : ChartBar::Session::Post;
}

} // namespace

ChartDetails DemoDetails(const std::string& code) {
    ChartDetails details;
    details.code = QString::fromStdString(code);
    details.demo = true;
    const auto sample = std::find_if(SampleCodes.begin(), SampleCodes.end(), [&](const SampleCode& known) {
        return known.code.compare(details.code, Qt::CaseInsensitive) == 0;
    });
    if (sample != SampleCodes.end()) {
        details.name = sample->name.toString();
        details.currency = sample->currency.toString();
    }
    return details;
}

ChartAnswer DemoChart(const std::string& code, ChartRange range, const QDateTime& now) {
    const auto utcNow = now.toUTC();
    const std::string seedText = code + "|" + ChartAskFor(range).range;
    std::seed_seq seed(seedText.begin(), seedText.end());
    std::mt19937_64 random(seed);

    ChartAnswer answer;
    answer.outcome = ChartAnswer::Outcome::Bars;
    answer.fetchedAt = now.toLocalTime();
    auto& chart = answer.chart;
    chart.range = range;
    chart.granularity = QString::fromLatin1(ChartAskFor(range).interval);
    chart.granularitySpan = ChartSpanOfGranularity(chart.granularity);

    const double size = StepSize(range);
    double price = Cents(20 + static_cast<double>(random() % 48000) / 100);
    const double start = price;
    // A slight rise, as most long histories show.
    const double drift = range == ChartRange::Max || range == ChartRange::FiveYears ? size / 10 : 0;
    for (const auto& time : BarTimes(range, utcNow, random)) {
        ChartBar bar;
        bar.time = time;
        bar.open = price;
        bar.close = Cents(price * (1 + Fraction(random) * size + drift));
        bar.high = Cents(std::max(*bar.open, *bar.close) * (1 + std::fabs(Fraction(random)) * size / 2));
        bar.low = Cents(std::min(*bar.open, *bar.close) * (1 - std::fabs(Fraction(random)) * size / 2));
        bar.volume = static_cast<double>(1000 + random() % 100000) * (chart.granularitySpan.count() / 300);
        if (range == ChartRange::OneDay) {
            bar.session = SessionAt(time.time());
        }
        price = *bar.close;
        chart.bars.push_back(bar);
    }

    auto& details = chart.details;
    details = DemoDetails(code);
    if (chart.bars.empty()) {
        answer.outcome = ChartAnswer::Outcome::NoBars;
        return answer;
    }
    details.priceHint = 2;
    const auto drawn = DayDrawn(utcNow);
    details.pre = {At(drawn, PreOpen), At(drawn, Open)};
    details.regular = {At(drawn, Open), At(drawn, Close)};
    details.post = {At(drawn, Close), At(drawn, PostClose)};
    details.last = chart.bars.back().close;
    details.lastTrade = chart.bars.back().time;
    if (range == ChartRange::OneDay) {
        chart.base = start;
        chart.axisStart = details.pre.start;
        chart.axisEnd = details.post.end;
        details.previousClose = start;
        details.change = *details.last - start;
        for (const auto& bar : chart.bars) {
            details.dayHigh = std::max(details.dayHigh.value_or(*bar.high), *bar.high);
            details.dayLow = std::min(details.dayLow.value_or(*bar.low), *bar.low);
        }
    }
    return answer;
}
