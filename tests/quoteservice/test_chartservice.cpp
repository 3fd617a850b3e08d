/*
 * Drives the chart and details calls of EmbeddedQuoteService from the thread that would own the
 * windows, and checks every answer against replies read from fixture files. Most tests follow one
 * path: a ChartFixture is told what to reply, a service is built on its address, AskChart waits
 * for the answer, and the answer is flattened to text so that one comparison covers a whole chart.
 * The fixture must be set up before the first ask, and it also counts the requests it receives,
 * which is how the tests tell a kept or shared answer from a new fetch. Tests about time share a
 * hand-moved clock with the service. Methods ending in _data supply the rows on which QTest runs
 * the method of the same name.
 */
#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/quoteservice/RawHttpClient.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <memory>
#include <optional>

// QTest carries the values of data columns as QVariants, so a type used in addColumn and QFETCH
// has to be known to the metatype system. The macro must stand outside any namespace and before
// the type's first use as a column.
Q_DECLARE_METATYPE(ChartRange)
Q_DECLARE_METATYPE(ChartAnswer::Outcome)

namespace {

// A wall clock the test moves by hand, for the service's rests and kept charts.
struct ChartClock {
    // The counter is shared, not copied: every copy of the clock and every function made by
    // clock() reads the same seconds. It is atomic so that it can be read on another thread while
    // the test advances it.
    std::shared_ptr<std::atomic<qint64>> seconds = std::make_shared<std::atomic<qint64>>(1'800'000'000);

    // The returned function holds its own share of the counter, so it stays valid after the
    // ChartClock is gone. LiveOnStandIn relies on this when its default clock, a temporary, is
    // destroyed at the end of the call while the settings still hold the function.
    std::function<std::chrono::system_clock::time_point()> clock() const {
        return [seconds = seconds] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
        };
    }
    // Functions already handed out by clock() see the step too, so a test can move a running
    // service forward without rebuilding it.
    void advance(qint64 by) { *seconds += by; }
};

// Without a clock of the test's own, the service gets one that stands still at the starting
// second, so nothing that depends on this clock expires during the test. Pass a ChartClock and
// keep it when the test has to move time.
SourceSettings LiveOnStandIn(const ChartFixture& upstream, const ChartClock& clock = {}) {
    SourceSettings settings;
    settings.name = "live";
    settings.chartUrl = upstream.baseUrl().toStdString();
    settings.clock = clock.clock();
    return settings;
}

// Asks the service's chart call as a window would, and waits, boundedly, for the answer on this thread.
std::optional<ChartAnswer> AskChart(const EmbeddedQuoteService& service, const QString& code,
                                    ChartRange range) {
    // The context stands for the window and dies with this call. After a timeout that matters: an
    // answer arriving late is dropped with its context instead of being written into the local
    // variable that is already gone.
    QObject window;
    std::optional<ChartAnswer> answer;
    // The callback comes through the event loop, which is why the wait below runs that loop rather
    // than blocking. The wait's own result is ignored because an empty optional already tells the
    // caller that no answer came in time.
    service.ChartCaller()(code, range, &window, [&answer](const ChartAnswer& given) { answer = given; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, ReplyTimeoutMs);
    // Empty means a timeout, never a failed fetch, which arrives as an answer with its own
    // outcome. Callers therefore check the optional before they read the outcome.
    return answer;
}

// Twelve significant digits are enough for the prices in the fixtures and hide the noise of binary
// fractions: 248.13 - 247.96 prints as 0.17. Trailing zeros vanish, so 441.0 reads 441. A missing
// value becomes an empty text, which keeps it distinct from a real 0.
QString Figure(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', 12) : QString();
}

// The bars as the eye would check them: time, close ("-" for none) and the session when not the regular one.
QString BarsText(const ChartBars& chart) {
    QStringList bars;
    for (const auto& bar : chart.bars) {
        // The span of the bars decides the format, not the range asked for, because a reply may be
        // coarser than the request. Bars of 15 minutes show a time, with the date unless the range
        // is one day; a span of exactly 24 hours is no longer intraday and shows the date alone.
        const bool intraday = chart.granularitySpan < std::chrono::hours(24);
        QString text = bar.time.toString(!intraday                           ? "yyyy-MM-dd"
                                         : chart.range == ChartRange::OneDay ? "HH:mm"
                                                                             : "MM-dd HH:mm");
        // A bar without a close still takes its place in the text, so a row can tell a bar that
        // was kept without a price from one that was left out.
        text += u' ' + (bar.close ? Figure(bar.close) : QStringLiteral("-"));
        if (bar.session == ChartBar::Session::Pre) {
            text += " pre";
        } else if (bar.session == ChartBar::Session::Post) {
            text += " post";
        }
        bars << text;
    }
    return bars.join(", ");
}

// An invalid start means that the chart has no fixed axis. It gives the empty text which the rows
// for longer ranges expect.
QString AxisText(const ChartBars& chart) {
    if (!chart.axisStart.isValid()) {
        return {};
    }
    return chart.axisStart.toString("yyyy-MM-dd HH:mm") + " to " + chart.axisEnd.toString("HH:mm");
}

QString RangesText(const QList<ChartRange>& ranges) {
    // Indexed by the enum's number, so the order must match the declaration of ChartRange. A range
    // added there needs its name here at the same position, or the lookup reads the wrong entry or
    // runs past the end.
    static const char* const Names[] = {"1D", "5D", "1M", "6M", "YTD", "1Y", "5Y", "Max"};
    QStringList names;
    for (const auto range : ranges) {
        names << Names[int(range)];
    }
    return names.join(u' ');
}

QString DetailsText(const ChartDetails& details) {
    // Either bound alone is enough to print the pair, so a half-known range shows as a text with
    // one side empty. With both missing nothing follows the label, which is why such rows expect
    // two blanks between "52 weeks" and the next bar sign.
    const QString week = details.fiftyTwoWeekHigh || details.fiftyTwoWeekLow
                             ? Figure(details.fiftyTwoWeekLow) + " to " + Figure(details.fiftyTwoWeekHigh)
                             : QString();
    return QStringList{details.name,
                       details.exchange,
                       details.currency,
                       details.instrumentType,
                       "previous " + Figure(details.previousClose),
                       "52 weeks " + week,
                       RangesText(details.validRanges)}
        .join(" | ");
}

} // namespace

// The chart window's calls to the program's own service, against a stand-in for the chart endpoint on
// loopback: what each shape of reply becomes, what is kept, and what a failure says.
class TestChartService : public QObject {
    Q_OBJECT

private slots:
    // The bars drawn of each reply: one day's bars alone, on its sessions' axis, against the day's base.
    void barsOfEachReplyShape_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("code");
        QTest::addColumn<ChartRange>("range");
        QTest::addColumn<QString>("granularity");
        QTest::addColumn<QString>("bars");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("axis");

        // The sessions come from the reply's periods: 09:30 opens the regular session, and the bar
        // at 16:00 already counts as post-market because a session's end is not part of it. The
        // axis runs from the start of pre-market to the end of post-market, although the bars
        // cover only 07:00 to 16:05.
        QTest::newRow("1D of a US share with pre- and post-market, tradingPeriods {pre, regular, post}")
            << "day-prepost.json"
            << "AAPL" << ChartRange::OneDay << "5m"
            << "07:00 246.5 pre, 07:05 246.8 pre, 09:30 247.2, 09:35 247.75, 09:40 247.1, 15:55 248.13, "
               "16:00 248.2 post, 16:05 248.05 post"
            << "247.96"
            << "2024-12-13 04:00 to 20:00";
        QTest::newRow("1D after the close: the next session's times moved onto the day drawn")
            << "day-after-close.json"
            << "IBM" << ChartRange::OneDay << "5m"
            << "08:00 229.9 pre, 09:30 230.12, 09:35 230.5, 15:55 230.82, 16:00 230.9 post"
            << "229.41"
            << "2024-12-13 04:00 to 20:00";
        // 13 December 2024 was a Friday, so the day drawn is the last one traded and not the day
        // of asking. With only the regular session listed, the axis shrinks to 09:30 to 16:00.
        QTest::newRow("1D on a Saturday, tradingPeriods as per-day arrays of the regular session")
            << "day-saturday.json"
            << "MSFT" << ChartRange::OneDay << "5m"
            << "09:30 440.1, 09:35 441, 15:50 447.2, 15:55 447.27"
            << "448.99"
            << "2024-12-13 09:30 to 16:00";
        // The base cannot be the reply's previousClose. The details test reads 226.78 from the
        // same file, which is the 15:55 close of the very day drawn, whereas the change over that
        // day has to be measured from the close before it, 226.21.
        QTest::newRow("1D ending in a stray bar of the next day: left off, the base is chartPreviousClose")
            << "day-stray-bar.json"
            << "IBM" << ChartRange::OneDay << "5m"
            << "09:30 226.5, 09:35 226.9, 15:55 226.78, 16:00 226.7 post"
            << "226.21"
            << "2024-10-02 04:00 to 20:00";
        // 16 December 2024 was a Monday, so the day before is the last trading day, Friday. The
        // base of 248.13 is the close of the 15:55 bar in the first row. Two pre-market bars are
        // enough to make Monday the day drawn.
        QTest::newRow(
            "1D early in the day: the day of the last bar in a session, the base its day before's close")
            << "day-early.json"
            << "AAPL" << ChartRange::OneDay << "5m"
            << "04:00 248.9 pre, 04:05 249.05 pre"
            << "248.13"
            << "2024-12-16 04:00 to 20:00";
        // The bar at 09:10 is kept without a price, while the break simply shows as a step from
        // 11:25 to 12:30. The axis still spans the whole day, break included.
        QTest::newRow("1D with a break at noon and a bar without trades")
            << "day-lunch-break.json"
            << "7203.T" << ChartRange::OneDay << "5m"
            << "09:00 2741.5, 09:05 2745, 09:10 -, 09:15 2746.5, 11:25 2750, 12:30 2748.5, 12:35 2752, "
               "15:25 2755.5"
            << "2730"
            << "2024-12-13 09:00 to 15:30";
        QTest::newRow("5D of an index: every bar, no base")
            << "five-days.json"
            << "^GSPC" << ChartRange::FiveDays << "15m"
            << "12-09 09:30 6052.85, 12-09 15:45 6056.1, 12-10 09:30 6060.35, 12-10 15:45 6063.6, "
               "12-11 09:30 6067.85, 12-11 15:45 6071.1, 12-12 09:30 6075.35, 12-12 15:45 6078.6, "
               "12-13 09:30 6082.85, 12-13 15:45 6086.1"
            << ""
            << "";
        // The range asks for hourly bars, as eachRangeAsksItsInterval shows, yet the expected
        // granularity is that of the reply. The text then shows dates without times.
        QTest::newRow("1M answered in daily bars: the closes, not the adjusted ones")
            << "month-daily.json"
            << "MSFT" << ChartRange::OneMonth << "1d"
            << "2024-11-13 425.2, 2024-11-14 426.89, 2024-11-15 415, 2024-11-18 415.76, 2024-11-19 417.79, "
               "2024-11-20 415.49"
            << ""
            << "";
        QTest::newRow("Max of a fund in a coarser granularity than asked")
            << "fund-max.json"
            << "VFINX" << ChartRange::Max << "3mo"
            << "2023-01-01 374.2, 2023-04-01 396.3, 2023-07-01 408.1, 2023-10-01 390.55, 2024-01-01 436.8, "
               "2024-04-01 480.7"
            << ""
            << "";
        QTest::newRow("a name holding markup, on currentTradingPeriod's times")
            << "markup-name.json"
            << "ACME.L" << ChartRange::OneDay << "5m"
            << "08:00 3512, 08:05 3515.5"
            << "3500"
            << "2024-12-13 08:00 to 16:30";
    }
    void barsOfEachReplyShape() {
        QFETCH(QString, file);
        QFETCH(QString, code);
        QFETCH(ChartRange, range);
        QFETCH(QString, granularity);
        QFETCH(QString, bars);
        QFETCH(QString, base);
        QFETCH(QString, axis);
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        // The reply is set for this one range string only, taken from the same ChartAskFor table
        // as the service's settings for a range, so the row also depends on the right range being
        // asked.
        upstream.set(code, QString::fromLatin1(ChartAskFor(range).range), {200, file});
        EmbeddedQuoteService service(LiveOnStandIn(upstream));

        const auto answer = AskChart(service, code, range);
        QVERIFY(answer);
        QCOMPARE(answer->outcome, ChartAnswer::Outcome::Bars);
        QCOMPARE(answer->chart.range, range);
        QCOMPARE(answer->chart.granularity, granularity);
        QCOMPARE(BarsText(answer->chart), bars);
        QCOMPARE(Figure(answer->chart.base), base);
        QCOMPARE(AxisText(answer->chart), axis);
        QCOMPARE(answer->chart.details.code, code);
        // One chart takes one request: neither the base nor the axis may cost a second call to the
        // endpoint.
        QCOMPARE(upstream.requests(code), 1);
    }

    // What the details say of each reply. The previous close and the 52-week range belong to the day only in
    // a one-day reply; the latter is left out where it is the day's own range.
    void detailsOfEachReplyShape_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("code");
        QTest::addColumn<ChartRange>("range");
        QTest::addColumn<ChartAnswer::Outcome>("outcome");
        QTest::addColumn<QString>("details");

        const QString allRanges = "1D 5D 1M 6M YTD 1Y 5Y Max";
        QTest::newRow("US share")
            << "day-prepost.json"
            << "AAPL" << ChartRange::OneDay << ChartAnswer::Outcome::Bars
            << "Apple Inc. | NasdaqGS | USD | EQUITY | previous 247.96 | 52 weeks 164.08 to "
               "260.1 | " +
                   allRanges;
        // The two 52-week figures are dropped together when they only repeat the day's own range,
        // so the label stands with nothing after it instead of showing a misleading range.
        QTest::newRow("52-week keys holding the day's range")
            << "day-after-close.json"
            << "IBM" << ChartRange::OneDay << ChartAnswer::Outcome::Bars
            << "International Business Machines Corporation | NYSE | USD | EQUITY | previous 229.41 | 52 "
               "weeks  | " +
                   allRanges;
        QTest::newRow("previousClose, not chartPreviousClose")
            << "day-stray-bar.json"
            << "IBM" << ChartRange::OneDay << ChartAnswer::Outcome::Bars
            << "International Business Machines Corporation | NYSE | USD | EQUITY | previous 226.78 | 52 "
               "weeks  | " +
                   allRanges;
        // The list of ranges comes from the reply, so a fund that is not priced within the day
        // offers no 1D or 5D.
        QTest::newRow("fund without 1D and 5D") << "fund-max.json"
                                                << "VFINX" << ChartRange::Max << ChartAnswer::Outcome::Bars
                                                << "Vanguard 500 Index Fund Investor Shares | Nasdaq | USD | "
                                                   "MUTUALFUND | previous  | 52 weeks  | "
                                                   "1M 6M YTD 1Y 5Y Max";
        QTest::newRow("index over 5 days: its chartPreviousClose is no previous close")
            << "five-days.json"
            << "^GSPC" << ChartRange::FiveDays << ChartAnswer::Outcome::Bars
            << "S&P 500 | SNP | USD | INDEX | previous  | 52 weeks  | " + allRanges;
        // An answer without bars is not a failure: the name, currency and previous close are still
        // filled in, so a window has something to show beside the empty chart.
        QTest::newRow("no bars: no timestamp, an empty quote; the exchange from the list")
            << "no-bars.json"
            << "SAP.DE" << ChartRange::OneDay << ChartAnswer::Outcome::NoBars
            << "SAP SE | XETRA Stock Exchange (GER) | EUR | EQUITY | previous 235.1 | 52 weeks  | " +
                   allRanges;
        QTest::newRow("a name holding markup stays its characters, blanks made one")
            << "markup-name.json"
            << "ACME.L" << ChartRange::OneDay << ChartAnswer::Outcome::Bars
            << "<b>Acme</b> & <img src=x width=20000 height=20000> Holdings plc | London Stock Exchange "
               "(LSE) | "
               "GBp | EQUITY | previous 3500 | 52 weeks  | " +
                   allRanges;
    }
    void detailsOfEachReplyShape() {
        QFETCH(QString, file);
        QFETCH(QString, code);
        QFETCH(ChartRange, range);
        QFETCH(ChartAnswer::Outcome, outcome);
        QFETCH(QString, details);
        ChartFixture upstream;
        // Set without a range, the reply serves whichever range the row asks for.
        upstream.set(code, {200, file});
        EmbeddedQuoteService service(LiveOnStandIn(upstream));

        const auto answer = AskChart(service, code, range);
        QVERIFY(answer);
        QCOMPARE(answer->outcome, outcome);
        QCOMPARE(DetailsText(answer->chart.details), details);
        if (outcome == ChartAnswer::Outcome::NoBars) {
            QVERIFY(answer->chart.bars.empty());
        }
    }

    // A figure of exactly 0 beside a close is a placeholder, not a price; a volume of 0 is a volume.
    void zeroBesideACloseIsNoFigure() {
        ChartFixture upstream;
        upstream.set("^GSPC", {200, "five-days.json"});
        EmbeddedQuoteService service(LiveOnStandIn(upstream));
        const auto answer = AskChart(service, "^GSPC", ChartRange::FiveDays);
        QVERIFY(answer);
        const auto& bars = answer->chart.bars;
        QCOMPARE(bars.size(), std::size_t(10));
        // This bar has a close of 6052.85, so an open of 0 would draw a fall to nothing; it has to
        // be absent instead. The high of the same bar and the open of the next one show that only
        // the placeholder is dropped.
        QVERIFY(!bars[0].open);
        QCOMPARE(Figure(bars[0].high), QString("6054.95"));
        QCOMPARE(Figure(bars[1].open), QString("6054.6"));
        // Compared as text because a missing volume would read as an empty string, so "0" proves
        // that the value is there.
        QCOMPARE(Figure(bars[0].volume), QString("0"));
    }

    // Each range asks the endpoint for its range and interval, the day with pre- and post-market prices.
    void eachRangeAsksItsInterval_data() {
        QTest::addColumn<ChartRange>("range");
        QTest::addColumn<QString>("query");
        // Only the one-day query carries includePrePost. The queries are compared as whole
        // strings, so the order of the parameters counts as well.
        QTest::newRow("1D") << ChartRange::OneDay << "range=1d&interval=5m&includePrePost=true";
        QTest::newRow("5D") << ChartRange::FiveDays << "range=5d&interval=15m";
        QTest::newRow("1M") << ChartRange::OneMonth << "range=1mo&interval=1h";
        QTest::newRow("6M") << ChartRange::SixMonths << "range=6mo&interval=1d";
        QTest::newRow("YTD") << ChartRange::YearToDate << "range=ytd&interval=1d";
        QTest::newRow("1Y") << ChartRange::OneYear << "range=1y&interval=1d";
        QTest::newRow("5Y") << ChartRange::FiveYears << "range=5y&interval=1wk";
        QTest::newRow("Max") << ChartRange::Max << "range=max&interval=1mo";
    }
    void eachRangeAsksItsInterval() {
        QFETCH(ChartRange, range);
        QFETCH(QString, query);
        ChartFixture upstream;
        // One reply does for every range, since the test looks at the query that was sent and not
        // at the chart made from it.
        upstream.set("MSFT", {200, "month-daily.json"});
        EmbeddedQuoteService service(LiveOnStandIn(upstream));
        QVERIFY(AskChart(service, "MSFT", range));
        QCOMPARE(upstream.lastQuery("MSFT"), query);
    }

    // What keeps a chart away is said in a plain sentence; the endpoint's refusal rests charts and quotes
    // alike.
    void failuresSayWhy_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<ChartFixture::Reply>("reply");
        QTest::addColumn<ChartAnswer::Outcome>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown code")
            << "IBMX" << ChartFixture::Reply{404, "not-found.json"} << ChartAnswer::Outcome::UnknownCode
            << "Yahoo Finance does not know IBMX (it may be delisted, or its exchange "
               "is not served).";
        QTest::newRow("422") << "VFINX" << ChartFixture::Reply{422, "range-refused.json"}
                             << ChartAnswer::Outcome::RangeRefused
                             << "This range is not available for VFINX.";
        // A status of 200 is not enough for a chart. A body that cannot be parsed gives
        // Unavailable, the same outcome as a refusal or a lost connection, and only the reason
        // tells them apart.
        QTest::newRow("not whole JSON")
            << "IBM" << ChartFixture::Reply{200, "truncated.json"} << ChartAnswer::Outcome::Unavailable
            << "Yahoo Finance sent no readable chart for IBM.";
        QTest::newRow("a web page") << "IBM" << ChartFixture::Reply{200, "page.html"}
                                    << ChartAnswer::Outcome::Unavailable
                                    << "Yahoo Finance sent no readable chart for IBM.";
    }
    void failuresSayWhy() {
        QFETCH(QString, code);
        QFETCH(ChartFixture::Reply, reply);
        QFETCH(ChartAnswer::Outcome, outcome);
        QFETCH(QString, reason);
        ChartFixture upstream;
        upstream.set(code, reply);
        EmbeddedQuoteService service(LiveOnStandIn(upstream));
        const auto answer = AskChart(service, code, ChartRange::OneDay);
        QVERIFY(answer);
        QCOMPARE(answer->outcome, outcome);
        QCOMPARE(answer->reason, reason);
        QVERIFY(answer->chart.bars.empty());
    }

    // A refusal opens the breaker for charts and quotes alike: neither asks the endpoint until it closes.
    void refusalRestsChartsAndQuotes() {
        ChartFixture upstream;
        // The last field is the wait in seconds that the endpoint asks for; the expected time of
        // the next try and the clock step further down are built on the same 120.
        upstream.set("IBM", {429, "throttled.txt", false, "120"});
        upstream.set("MSFT", {200, "month-daily.json"});
        ChartClock clock;
        EmbeddedQuoteService service(LiveOnStandIn(upstream, clock));
        // The time is rounded up to a whole minute so that the sentence never names a moment
        // before the rest is over. From 08:00:00 UTC, adding 120 and 59 seconds gives 08:02:59,
        // which the division cuts to 08:02; a wait of 121 seconds would give 08:03. The text is in
        // local time. It must be worked out before the clock is advanced.
        const QString nextTry =
            QDateTime::fromSecsSinceEpoch((*clock.seconds + 120 + 59) / 60 * 60).toString("HH:mm");
        const QString resting = "Yahoo Finance is limiting requests; next try at " + nextTry + ".";

        const auto refused = AskChart(service, "IBM", ChartRange::OneDay);
        QVERIFY(refused);
        QCOMPARE(refused->outcome, ChartAnswer::Outcome::Unavailable);
        QCOMPARE(refused->reason, resting);
        // Another code and another range, with a good reply waiting at the endpoint: only the rest
        // that IBM's refusal began can keep this chart away.
        const auto chart = AskChart(service, "MSFT", ChartRange::OneMonth);
        QCOMPARE(chart->reason, resting);
        RawHttpClient client(service.Port());
        client.send(QuoteRequest("GET", "MSFT", "HTTP/1.1", {}, OwnHost(service.Port())));
        QVERIFY(client.readReply(false, ReplyTimeoutMs).body.startsWith(resting.toLatin1()));
        // Covers both the chart ask and the quote request over HTTP, so neither of them reached
        // the endpoint during the rest.
        QCOMPARE(upstream.requests("MSFT"), 0);

        // The rest ends exactly when the wait has passed, not a second later. The one request
        // counted afterwards is the first for this code.
        clock.advance(120);
        QCOMPARE(AskChart(service, "MSFT", ChartRange::OneMonth)->outcome, ChartAnswer::Outcome::Bars);
        QCOMPARE(upstream.requests("MSFT"), 1);
    }

    // No connection: the plain sentence, nothing kept, and every ask fails at once for a while.
    void unreachableEndpointIsUnavailable() {
        quint16 refused = 0;
        {
            ChartFixture gone;
            refused = QUrl(gone.baseUrl()).port();
        }
        SourceSettings settings;
        settings.name = "live";
        settings.chartUrl = QStringLiteral("http://127.0.0.1:%1/chart/").arg(refused).toStdString();
        EmbeddedQuoteService service(settings);
        // The second code has had no failure of its own and still gets the same sentence, because
        // the trouble lies with the endpoint and not with a code.
        for (const auto* code : {"IBM", "MSFT"}) {
            const auto answer = AskChart(service, code, ChartRange::OneDay);
            QVERIFY(answer);
            QCOMPARE(answer->outcome, ChartAnswer::Outcome::Unavailable);
            QCOMPARE(answer->reason, QString("No connection to Yahoo Finance."));
            // A failed answer carries the time of the attempt too. Only its validity is checked,
            // because these settings have no hand-moved clock to compare with.
            QVERIFY(answer->fetchedAt.isValid());
        }
    }

    // Stopping the service ends a chart fetch that waits on a silent endpoint, and a call made later is
    // answered at once; both say the service has stopped.
    void stoppedServiceAnswersAtOnce() {
        ChartFixture upstream;
        // The third field makes the endpoint take the request and stay silent, so only Stop can
        // end the fetch.
        upstream.set("SLOW", {200, "day-prepost.json", true});
        EmbeddedQuoteService service(LiveOnStandIn(upstream));
        // Taken before Stop because a stopped service hands out an empty caller, as the end of the
        // test checks. A caller obtained earlier has to remain usable, since a window may hold on
        // to it.
        const auto ask = service.ChartCaller();
        QObject window;
        QStringList reasons;
        const auto keep = [&reasons](const ChartAnswer& answer) { reasons << answer.reason; };
        ask("SLOW", ChartRange::OneDay, &window, keep);
        // Waits until the request has reached the endpoint; without this, Stop could come before
        // the fetch had begun and the test would not cover a fetch in progress.
        QVERIFY(QTest::qWaitFor([&] { return upstream.requests("SLOW") == 1; }, ReplyTimeoutMs));
        service.Stop();
        // A different range makes this an ask of its own rather than a repeat of the one already
        // under way.
        ask("SLOW", ChartRange::FiveDays, &window, keep);
        QVERIFY(QTest::qWaitFor([&] { return reasons.size() == 2; }, ReplyTimeoutMs));
        QCOMPARE(reasons, QStringList({"The quote service has stopped.", "The quote service has stopped."}));
        QVERIFY(!service.ChartCaller());
        QVERIFY(!service.DetailsCaller());
    }

    // An answer is kept for its range's time: asked again within it, the endpoint is not asked; after it, it
    // is.
    void answerIsKeptForItsRangesTime_data() {
        QTest::addColumn<ChartRange>("range");
        QTest::addColumn<int>("keepSeconds");
        // The longer a range's bars, the longer its answer is kept: one minute for the day's
        // chart, a full day for weekly and monthly bars.
        QTest::newRow("1D") << ChartRange::OneDay << 60;
        QTest::newRow("5D") << ChartRange::FiveDays << 5 * 60;
        QTest::newRow("1M") << ChartRange::OneMonth << 30 * 60;
        QTest::newRow("6M") << ChartRange::SixMonths << 3600;
        QTest::newRow("YTD") << ChartRange::YearToDate << 3600;
        QTest::newRow("1Y") << ChartRange::OneYear << 3600;
        QTest::newRow("5Y") << ChartRange::FiveYears << 24 * 3600;
        QTest::newRow("Max") << ChartRange::Max << 24 * 3600;
    }
    void answerIsKeptForItsRangesTime() {
        QFETCH(ChartRange, range);
        QFETCH(int, keepSeconds);
        ChartFixture upstream;
        upstream.set("AAPL", {200, "day-prepost.json"});
        ChartClock clock;
        EmbeddedQuoteService service(LiveOnStandIn(upstream, clock));
        const auto first = AskChart(service, "AAPL", range);
        QVERIFY(first);
        // Tests both sides of the limit. For 1D the chart is fetched at T, still kept at T + 59
        // seconds and fetched again at T + 60, so the limit itself already counts as expired.
        clock.advance(keepSeconds - 1);
        const auto kept = AskChart(service, "AAPL", range);
        QVERIFY(kept);
        QCOMPARE(upstream.requests("AAPL"), 1);
        // A kept answer keeps the time of its fetch and is not stamped anew, so a window can tell
        // how old the chart is.
        QCOMPARE(kept->fetchedAt, first->fetchedAt);
        QCOMPARE(BarsText(kept->chart), BarsText(first->chart));

        clock.advance(1);
        const auto again = AskChart(service, "AAPL", range);
        QVERIFY(again);
        QCOMPARE(upstream.requests("AAPL"), 2);
        QCOMPARE(again->fetchedAt, first->fetchedAt.addSecs(keepSeconds));
    }

    // Two windows and a refresh asking at once share one request, and each gets the answer.
    void asksAtOnceShareOneRequest() {
        ChartFixture upstream;
        // The delay holds the reply back so that all three asks are made while the first request
        // is still open.
        upstream.setDelay(300);
        upstream.set("AAPL", {200, "day-prepost.json"});
        EmbeddedQuoteService service(LiveOnStandIn(upstream));
        const auto ask = service.ChartCaller();
        QObject first;
        QObject second;
        QList<int> barCounts;
        const auto count = [&barCounts](const ChartAnswer& answer) {
            barCounts << int(answer.chart.bars.size());
        };
        ask("AAPL", ChartRange::OneDay, &first, count);
        ask("AAPL", ChartRange::OneDay, &second, count);
        // The first window asks a second time, as a refresh would. Answers are owed per ask and
        // not per window, hence three callbacks for two contexts, each with the 8 bars of the
        // file.
        ask("AAPL", ChartRange::OneDay, &first, count);
        QVERIFY(QTest::qWaitFor([&] { return barCounts.size() == 3; }, ReplyTimeoutMs));
        QCOMPARE(barCounts, QList<int>({8, 8, 8}));
        QCOMPARE(upstream.requests("AAPL"), 1);
    }

    // An answer for a window that closed before it arrived goes nowhere; one still open gets its own.
    void answerForAGoneContextIsDropped() {
        ChartFixture upstream;
        upstream.setDelay(300);
        upstream.set("AAPL", {200, "day-prepost.json"});
        EmbeddedQuoteService service(LiveOnStandIn(upstream));
        const auto ask = service.ChartCaller();
        auto closed = std::make_unique<QObject>();
        QObject open;
        bool closedAnswered = false;
        bool openAnswered = false;
        ask("AAPL", ChartRange::OneDay, closed.get(), [&](const ChartAnswer&) { closedAnswered = true; });
        ask("AAPL", ChartRange::OneDay, &open, [&](const ChartAnswer&) { openAnswered = true; });
        // The context goes before the event loop has run again, so its answer cannot have been
        // delivered yet. The ask that is still open shares the code and range and must not be lost
        // along with it.
        closed.reset();
        QVERIFY(QTest::qWaitFor([&] { return openAnswered; }, ReplyTimeoutMs));
        // Gives a callback that was queued behind the open window's answer its chance to run, so
        // that the check after it means something.
        QCoreApplication::processEvents();
        QVERIFY(!closedAnswered);
    }

    // The details call answers from the reply the code's quote was made from, without the network; a chart's
    // details carry that day's figures, not those of the range on screen.
    void detailsComeFromTheDayAnswer() {
        ChartFixture upstream;
        // Each range has its own file, and the 5d one is deliberately that of an index. A figure
        // in the five-day details can thereby be traced to the reply it came from.
        upstream.set("AAPL", "1d", {200, "day-prepost.json"});
        upstream.set("AAPL", "5d", {200, "five-days.json"});
        EmbeddedQuoteService service(LiveOnStandIn(upstream));
        const auto details = service.DetailsCaller();
        // Nothing has been fetched for the code yet, and the details call does not fetch on its
        // own, so it comes back empty.
        QVERIFY(!details("AAPL"));

        RawHttpClient client(service.Port());
        client.send(QuoteRequest("GET", "AAPL", "HTTP/1.1", {}, OwnHost(service.Port())));
        QCOMPARE(client.readReply(false, ReplyTimeoutMs).statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(upstream.requests("AAPL"), 1);
        const auto day = details("AAPL");
        QVERIFY(day);
        QCOMPARE(DetailsText(*day),
                 QString("Apple Inc. | NasdaqGS | USD | EQUITY | previous 247.96 | 52 weeks 164.08 "
                         "to 260.1 | 1D 5D 1M 6M YTD 1Y 5Y Max"));
        QCOMPARE(Figure(day->last), QString("248.13"));
        QCOMPARE(Figure(day->dayHigh), QString("249.29"));
        QCOMPARE(Figure(day->dayLow), QString("246.24"));
        // The same clock reading as the 16:00 bar in the first bars row, held in a QDateTime
        // labelled UTC, so the comparison does not depend on the time zone of the machine.
        QCOMPARE(day->lastTrade, QDateTime(QDate(2024, 12, 13), QTime(16, 0), Qt::UTC));
        QCOMPARE(day->priceHint, 2);
        QCOMPARE(upstream.requests("AAPL"), 1);

        const auto fiveDays = AskChart(service, "AAPL", ChartRange::FiveDays);
        QVERIFY(fiveDays);
        // The name shows that these details were built from the five-day reply, while the figures
        // after it are those of the day's reply fetched for the quote.
        QCOMPARE(fiveDays->chart.details.name, QString("S&P 500"));
        QCOMPARE(Figure(fiveDays->chart.details.last), QString("248.13"));
        QCOMPARE(Figure(fiveDays->chart.details.previousClose), QString("247.96"));
        QCOMPARE(Figure(fiveDays->chart.details.fiftyTwoWeekHigh), QString("260.1"));
        // The change is the day's last price less the day's previous close, 0.17. Both sides go
        // through Figure, so the rounding is the same.
        QCOMPARE(Figure(fiveDays->chart.details.change), Figure(248.13 - 247.96));
    }

    // The demo source makes up every range's bars, the same for the same code and range, and says so.
    void demoChartsForEveryRange_data() {
        QTest::addColumn<ChartRange>("range");
        for (int range = 0; range < ChartRangeCount; ++range) {
            // The rows are named by the range string sent to the endpoint, and the loop takes in a
            // new range as soon as ChartRangeCount does.
            QTest::newRow(ChartAskFor(ChartRange(range)).range) << ChartRange(range);
        }
    }
    void demoChartsForEveryRange() {
        QFETCH(ChartRange, range);
        SourceSettings demo;
        demo.name = "demo";
        ChartClock clock; // Friday 15 January 2027, 08:00 UTC
        demo.clock = clock.clock();
        EmbeddedQuoteService service(demo);
        const auto first = AskChart(service, "IBM", range);
        const auto again = AskChart(service, "IBM", range);
        const auto other = AskChart(service, "MSFT", range);
        QVERIFY(first && again && other);
        QCOMPARE(first->outcome, ChartAnswer::Outcome::Bars);
        QVERIFY(first->chart.details.demo);
        QCOMPARE(BarsText(again->chart), BarsText(first->chart));
        QVERIFY(BarsText(other->chart) != BarsText(first->chart));
        const auto& bars = first->chart.bars;
        QVERIFY(!bars.empty());
        // The made-up bars must end at the service's clock and not at the machine's, so the limit
        // is read from the same counter.
        const auto now = QDateTime::fromSecsSinceEpoch(*clock.seconds, Qt::UTC);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            QVERIFY(bars[i].close && *bars[i].close > 0);
            // The close has to lie within its bar's low and high, both ends included, and the
            // times have to rise strictly, so no two bars may share a moment.
            QVERIFY(*bars[i].low <= *bars[i].close && *bars[i].close <= *bars[i].high);
            QVERIFY(bars[i].time <= now);
            QVERIFY(i == 0 || bars[i - 1].time < bars[i].time);
        }
        if (range == ChartRange::OneDay) {
            QCOMPARE(AxisText(first->chart), QString("2027-01-15 04:00 to 20:00"));
            QVERIFY(first->chart.base);
            // At 08:00 the day is still in pre-market: bars run up to the current moment, while
            // the axis already reaches to 20:00.
            QCOMPARE(bars.back().time, QDateTime(QDate(2027, 1, 15), QTime(8, 0), Qt::UTC));
            QCOMPARE(bars.front().session, ChartBar::Session::Pre);
        }
    }
};

// QCoreApplication is enough because plain QObjects stand in for the windows. Since the class with
// Q_OBJECT is defined in a source file, the moc output has to be included after it, or the link
// fails for want of its meta-object.
PELLORY_TEST_MAIN(test_chartservice, TestChartService, QCoreApplication)
#include "test_chartservice.moc"
