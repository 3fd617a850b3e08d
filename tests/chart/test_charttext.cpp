/*
 * Checks the wording and layout functions behind the chart window without a window or a service:
 * sample bars and details go in, exact strings and positions are compared. ChartFigures, built
 * from a chart's details, formats the numbers that the readout, summary and details functions put
 * into sentences. The samples OneDay, FiveDays, FundMax and Share serve several tests, so changing
 * one bar in them shifts expected values in many places. Where a test has a _data twin, that slot
 * lists the rows and the test runs once for each.
 */
#include "chart/ChartDetailsText.h"
#include "chart/ChartFigures.h"
#include "chart/ChartPlot.h"
#include "chart/ChartReadout.h"
#include "chart/ChartWords.h"
#include "core/CurrencyWords.h"
#include "tests/chart/ChartSamples.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>

using namespace ChartSamples;

// What the chart window says in words and where it puts things, from bars and details built by hand.
class TestChartText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Figures are written as the grid writes the code's: rounded to the decimals it trades in, in the
    // price columns' format; volume in its column's.
    void figuresFollowTheGrid_data() {
        QTest::addColumn<int>("hint");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("shown");
        // 150.22000122070312 is what 150.22 becomes when stored as a 32-bit float and widened
        // again; rounding to two decimals removes the tail.
        QTest::newRow("float noise at 2") << 2 << 150.22 << 150.22000122070312 << "150.22";
        // Trailing zeros are dropped down to one decimal, so 322 shows as 322.0 and not as 322.00.
        QTest::newRow("whole number") << 2 << 321.0 << 322.0 << "322.0";
        QTest::newRow("thousands") << 2 << 3512.0 << 3512.0 << "3,512.0";
        QTest::newRow("currency pair at 4") << 4 << 1.0436 << 1.04361 << "1.0436";
        // A hint of -1 stands for none. The decimals then have to fit the size of the price: two
        // places would turn 0.0003 into 0.00, while 12.346 below is cut to 12.35.
        QTest::newRow("no hint, penny price") << -1 << 0.0003 << 0.0003 << "0.0003";
        QTest::newRow("no hint, two places") << -1 << 12.5 << 12.346 << "12.35";
    }
    void figuresFollowTheGrid() {
        QFETCH(int, hint);
        QFETCH(double, last);
        QFETCH(double, price);
        QFETCH(QString, shown);
        ChartDetails details;
        details.priceHint = hint;
        details.last = last;
        // Both reference prices get the same value, so the row's figure is the only magnitude the
        // details offer.
        details.previousClose = last;
        QCOMPARE(ChartFigures(details).Price(price), shown);
    }
    void volumeAndPercent() {
        const ChartFigures figures;
        QCOMPARE(figures.Volume(1234567), QStringLiteral("1,234,567.0"));
        // The sign is dropped as well as the decimals; the sentences say "up" or "down" in front
        // of the figure instead.
        QCOMPARE(figures.Percent(-0.3745), QStringLiteral("0.4 %"));
    }

    // Each word goes through both functions, and a function hands back unchanged what it does not
    // know: USD is no instrument type and EQUITY is no currency. A new row therefore needs an
    // expectation for both.
    void currencyAndTypeInWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("type");
        QTest::newRow("dollar") << "USD"
                                << "US dollar (USD)"
                                << "USD";
        QTest::newRow("euro") << "EUR"
                              << "euro (EUR)"
                              << "EUR";
        // GBp and GBP differ only in the case of the last letter, yet a pound is a hundred pence,
        // so the lookup must not fold case.
        QTest::newRow("pence") << "GBp"
                               << "pence sterling (GBp)"
                               << "GBp";
        QTest::newRow("pounds") << "GBP"
                                << "pound sterling (GBP)"
                                << "GBP";
        QTest::newRow("cents") << "ZAc"
                               << "South African cents (ZAc)"
                               << "ZAc";
        QTest::newRow("agorot") << "ILA"
                                << "Israeli agorot (ILA)"
                                << "ILA";
        QTest::newRow("unknown") << "XYZ"
                                 << "XYZ"
                                 << "XYZ";
        QTest::newRow("null") << ""
                              << ""
                              << "";
        QTest::newRow("fund") << "MUTUALFUND"
                              << "MUTUALFUND"
                              << "Fund";
        QTest::newRow("equity") << "EQUITY"
                                << "EQUITY"
                                << "Equity";
        QTest::newRow("coin") << "CRYPTOCURRENCY"
                              << "CRYPTOCURRENCY"
                              << "Cryptocurrency";
    }
    void currencyAndTypeInWords() {
        QFETCH(QString, word);
        QFETCH(QString, currency);
        QFETCH(QString, type);
        QCOMPARE(CurrencyWords(word), currency);
        QCOMPARE(InstrumentWords(word), type);
    }

    // The rows sit on the edges of the sample's schedule. A phase includes its first instant and
    // excludes its end: 04:00 is already pre-market, 16:00 is already after hours and 20:00 is
    // already closed. The last row has a time of day that would be open on the 13th, but the
    // schedule holds for its own date only.
    void marketStateBySchedule_data() {
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("state");
        QTest::newRow("night") << "2024-12-13T03:59:00Z" << int(MarketState::Closed);
        QTest::newRow("pre-market") << "2024-12-13T04:00:00Z" << int(MarketState::PreMarket);
        QTest::newRow("open") << "2024-12-13T09:30:00Z" << int(MarketState::Open);
        QTest::newRow("after hours") << "2024-12-13T16:00:00Z" << int(MarketState::AfterHours);
        QTest::newRow("evening") << "2024-12-13T20:00:00Z" << int(MarketState::Closed);
        QTest::newRow("next day") << "2024-12-14T10:00:00Z" << int(MarketState::Closed);
    }
    void marketStateBySchedule() {
        QFETCH(QString, at);
        QFETCH(int, state);
        QCOMPARE(int(MarketStateAt(Share(), At(qPrintable(at)))), state);
    }

    // Max goes by two names: the button shows "Max", while the spoken name is "All".
    void rangesInWords() {
        QCOMPARE(RangeMissingSentence(ChartRange::FiveDays, QStringLiteral("VFINX")),
                 QStringLiteral("Yahoo Finance has no 5-day chart for VFINX."));
        QCOMPARE(RangeSpokenName(ChartRange::YearToDate), QStringLiteral("Year to date"));
        QCOMPARE(RangeSpokenName(ChartRange::Max), QStringLiteral("All"));
        QCOMPARE(RangeButtonText(ChartRange::Max), QStringLiteral("Max"));
    }

    void roundSteps_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QList<double>>("steps");
        // A step of 0.5 would put nine values between 318.7 and 323.2, more than the six the test
        // asks for, so the step is 1 and gives five.
        QTest::newRow("ones") << 318.7 << 323.2 << QList<double>{319, 320, 321, 322, 323};
        // A step of 1 would give nine values from 301 to 309; a step of 2 gives four. The values
        // are multiples of the step, so they begin at 302 and not at the low end.
        QTest::newRow("twos") << 301.0 << 309.0 << QList<double>{302, 304, 306, 308};
        QTest::newRow("fives") << 3.0 << 28.0 << QList<double>{5, 10, 15, 20, 25};
        QTest::newRow("small") << 0.00011 << 0.00049 << QList<double>{0.0002, 0.0003, 0.0004};
        // Equal ends leave no span to divide, and the result is an empty list.
        QTest::newRow("flat") << 5.0 << 5.0 << QList<double>{};
    }
    void roundSteps() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QList<double>, steps);
        const QList<double> got = RoundSteps(low, high, 6);
        // Comes before the loop because a failed comparison ends the test, which keeps steps[i]
        // within range below.
        QCOMPARE(got.size(), steps.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // Values such as 0.0003 have no exact binary form, so a tolerance is used, far below
            // the smallest step of 0.0001.
            QVERIFY2(qAbs(got[i] - steps[i]) < 1e-9, qPrintable(QString::number(got[i])));
        }
    }

    // The line never bridges a bar without prices, nor on one day a jump longer than two bars.
    void theLineBreaksAtGaps() {
        const ChartBars day = OneDay();
        QList<bool> joins;
        for (int i = 0; i < int(day.bars.size()); ++i) {
            joins << JoinsPrevious(day, i);
        }
        // Bar 0 has no predecessor and bar 1 follows it closely. Bar 2 opens at 09:30 after a long
        // pause, bar 3 has no prices, bar 4 follows that empty bar, and bar 5 comes at 16:00,
        // hours after 09:40.
        QCOMPARE(joins, (QList<bool>{false, true, false, false, false, false}));
        const ChartBars fund = FundMax();
        joins.clear();
        for (int i = 0; i < int(fund.bars.size()); ++i) {
            joins << JoinsPrevious(fund, i);
        }
        // Three months between bars are no gap here, so April joins January. July has no prices,
        // which breaks the line both at July and at October.
        QCOMPARE(joins, (QList<bool>{false, true, false, false}));
    }

    // One day is laid out by time across its axis; other ranges one step a bar.
    void barsTakeTheirPlaces() {
        const ChartBars day = OneDay();
        const ChartTimeline dayLine(day, 0, 1600);
        // Sixteen hours over 1600 pixels make 100 pixels an hour, so four hours in is 400 and
        // twelve hours in is 1200.
        QCOMPARE(dayLine.X(0), 400.0);  // 08:00 of 04:00 to 20:00
        QCOMPARE(dayLine.X(5), 1200.0); // 16:00
        QCOMPARE(dayLine.Nearest(1190), 5);
        // One tick an hour from 04:00 to 20:00 with both ends counted, hence 17 and not 16.
        QCOMPARE(dayLine.Ticks().size(), 17);
        QCOMPARE(dayLine.Ticks().front().text, QStringLiteral("04:00"));
        const ChartBars days = FiveDays();
        const ChartTimeline steps(days, 0, 300);
        // Three bars share 300 pixels, 100 each, and a bar stands in the middle of its share: 50,
        // 150 and 250. Position 160 is therefore nearest to bar 1.
        QCOMPARE(steps.X(0), 50.0);
        QCOMPARE(steps.X(2), 250.0);
        QCOMPARE(steps.Nearest(160), 1);
        QCOMPARE(steps.Ticks().size(), 3);
        QCOMPARE(steps.Ticks().back().text, QStringLiteral("Fri 15:30"));
        // Most of a year is labelled by its months, the year where it begins.
        const ChartBars fund = FundMax();
        QStringList labels;
        for (const ChartTimeline::Tick& tick : ChartTimeline(fund, 0, 400).Ticks()) {
            labels << tick.text;
        }
        // The January bar at the left edge gets no label, so the year is written with April, the
        // first month labelled.
        QCOMPARE(labels, (QStringList{"Apr 2000", "Jul", "Oct"}));
    }

    void readoutSentences_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("readout");
        // The base on one day is the previous close: 321.66 - 320.46 = 1.2, and 1.2 / 320.46 = 0.4
        // %.
        QTest::newRow("1D, a full bar")
            << 0 << 2
            << "Fri 13 Dec 09:30: open 321.1, high 322.0, low 320.5, close 321.66, "
               "volume 1,234,567.0; up 1.2 (0.4 %) since the previous close";
        QTest::newRow("1D, no prices") << 0 << 3 << "Fri 13 Dec 09:35: no prices";
        // A bar with a close alone leaves out open, high, low and volume instead of writing them
        // empty. 320.0 - 320.46 is written as "down 0.46", without a minus sign.
        QTest::newRow("1D, close alone, down")
            << 0 << 0
            << "Fri 13 Dec 08:00: close 320.0; down 0.46 (0.1 %) since the "
               "previous close";
        QTest::newRow("1D, low from float noise")
            << 0 << 4
            << "Fri 13 Dec 09:40: open 321.6, high 321.7, low 320.9, "
               "close 321.0, volume 20,000.0; up 0.54 (0.2 %) since the "
               "previous close";
        // Outside one day the base is the first bar's close: 328.88 - 321.66 = 7.22, or 2.2 %.
        QTest::newRow("5D, against the first bar")
            << 1 << 2
            << "Fri 13 Dec 15:30: open 328.0, high 329.44, low 327.9, "
               "close 328.88, volume 3,000.0; up 7.22 (2.2 %) since 11 Dec";
        // The first bar is its own base, so the change is zero and gets a word in place of
        // figures.
        QTest::newRow("5D, the first bar itself") << 1 << 0
                                                  << "Wed 11 Dec 09:30: open 321.0, high 322.1, low 320.9, "
                                                     "close 321.66, volume 1,000.0; unchanged since 11 Dec";
        QTest::newRow("quarters") << 2 << 3 << "Oct 2000: close 90.0; down 10.0 (10.0 %) since Jan 2000";
    }
    void readoutSentences() {
        QFETCH(int, which);
        QFETCH(int, bar);
        QFETCH(QString, readout);
        const ChartBars chart = which == 0 ? OneDay() : which == 1 ? FiveDays() : FundMax();
        QCOMPARE(ReadoutText(chart, bar, ChartFigures(chart.details)), readout);
    }

    void summarySentences_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("summary");
        // The low of 320.0 belongs to the 08:00 bar, which has only a close, so closes count
        // towards high and low where a bar has no others.
        QTest::newRow("1D")
            << 0
            << "Up 0.3 % since the previous close, from 320.46 to 321.5 USD; high 322.0 at 09:30, "
               "low 320.0 at 08:00.";
        QTest::newRow("5D")
            << 1
            << "Up 2.2 % over 5 days, from 321.66 to 328.88 USD; high 329.44 on Fri 13 Dec, low "
               "319.35 on Thu 12 Dec.";
        QTest::newRow("Max in quarters")
            << 2
            << "Down 10.0 % over its whole history, from 100.0 to 90.0 USD; high "
               "110.0 in Apr 2000, low 90.0 in Oct 2000.";
        // Index 3 picks an empty ChartBars, which must give this sentence without looking for a
        // first or last bar.
        QTest::newRow("no bars") << 3 << "No prices for this range.";
    }
    void summarySentences() {
        QFETCH(int, which);
        QFETCH(QString, summary);
        const ChartBars chart = which == 0   ? OneDay()
                                : which == 1 ? FiveDays()
                                : which == 2 ? FundMax()
                                             : ChartBars{};
        QCOMPARE(SummaryText(chart, ChartFigures(chart.details)), summary);
    }

    void tableTimes() {
        const ChartBars day = OneDay();
        QCOMPARE(TableTimeText(day, day.bars[2]), QStringLiteral("2024-12-13 09:30"));
        const ChartBars fund = FundMax();
        QCOMPARE(TableTimeText(fund, fund.bars[1]), QStringLiteral("2000-04-01"));
    }

    // Name, then exchange, currency, type and the market by the schedule, then the day's figures.
    void detailsInWords() {
        const ChartDetails details = Share();
        // The time is passed in, so the market state does not depend on the clock: 17:00 lies
        // between the close at 16:00 and the end of after hours at 20:00. The change is 1.04 /
        // 320.46 = 0.325 %, with three decimals where readout and summary use one.
        QCOMPARE(
            DetailsText(details, ChartFigures(details), At("2024-12-13T17:00:00Z")),
            QStringLiteral("Acme Corp.\n"
                           "NasdaqGS, US dollar (USD), Equity; After hours per schedule\n"
                           "Last 321.5, up 1.04 (0.325 %), last trade Fri 13 Dec 16:00; day's range 320.5 to "
                           "322.0; previous close 320.46; 52-week range 250.1 to 330.25"));
        // With only a code set, the code takes the name's place and no empty lines or labels are
        // left for the other fields.
        ChartDetails bare;
        bare.code = QStringLiteral("XYZ");
        QCOMPARE(DetailsText(bare, ChartFigures(bare), At("2024-12-13T17:00:00Z")), QStringLiteral("XYZ"));
        bare.demo = true;
        QCOMPARE(DetailsText(bare, ChartFigures(bare), At("2024-12-13T17:00:00Z")),
                 QStringLiteral("XYZ\nDemo prices"));
    }
};

PELLORY_TEST_MAIN(test_charttext, TestChartText, QApplication)
#include "test_charttext.moc"
