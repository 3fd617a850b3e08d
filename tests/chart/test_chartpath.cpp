/*
 * Runs the chart window end to end and reads the result back from its widgets. A test registers a
 * canned answer for a code with the loopback fixture, calls start(), may call quote(), then calls
 * open() and compares labels, table cells and the chart's accessible description. That order
 * matters: start() copies the fixture's address into the service's settings, and quote() and
 * open() take their callers from the service. Answers arrive through the event loop, so whatever
 * depends on one is polled with a timeout.
 */
#include "chart/ChartWindow.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

// The polling macros return as soon as their condition holds, so the full 30 seconds are spent
// only when an answer does not come.
constexpr int AnswerTimeoutMs = 30'000;

} // namespace

// The chart window on the real path: a stand-in for the chart endpoint on loopback, the program's own
// service, the window. The code's quote comes first, as the list's refresh brings it, so its day answer
// names the ranges before the window asks.
class TestChartPath : public QObject {
    Q_OBJECT
    std::unique_ptr<ChartFixture> upstream_;
    std::unique_ptr<EmbeddedQuoteService> service_;
    // Turns null by itself when the window is deleted, so cleanup() can delete through it even if
    // open() was not reached.
    QPointer<ChartWindow> window_;

    // Must run before quote() and open(), which both dereference service_; until then it is null.
    void start() {
        QVERIFY(upstream_->isRunning());
        SourceSettings settings;
        settings.name = "live";
        settings.chartUrl = upstream_->baseUrl().toStdString();
        service_ = std::make_unique<EmbeddedQuoteService>(settings);
    }
    // Hands over a list of one code, then polls until the service has details for it. Opening the
    // window before that point would leave it without the list of ranges when it picks its first
    // one.
    void quote(const QString& code) {
        service_->Prefetcher()({code.toStdString()});
        QTRY_VERIFY_WITH_TIMEOUT(service_->DetailsCaller()(code).has_value(), AnswerTimeoutMs);
    }
    // The null parent leaves the window owned by the test, and cleanup() deletes it.
    void open(const QString& code) {
        window_ = new ChartWindow(code, {service_->ChartCaller(), service_->DetailsCaller(), {}}, nullptr);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_));
    }
    QString text(const char* label) const {
        return window_->findChild<QLabel*>(QLatin1String(label))->text();
    }
    QAbstractItemModel& table() const {
        return *window_->findChild<QTableView*>(QStringLiteral("priceTable"))->model();
    }
    // Reads the display text from top to bottom, so the tests compare formatted figures and not
    // the numbers behind them.
    QStringList column(int c) const {
        QStringList cells;
        for (int r = 0; r < table().rowCount(); ++r) {
            cells << table().index(r, c).data().toString();
        }
        return cells;
    }
    QString summary() const {
        return window_->findChild<QWidget*>(QStringLiteral("priceChart"))->accessibleDescription();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() { upstream_ = std::make_unique<ChartFixture>(); }
    // Goes against the order of creation: the window holds callers taken from the service, and the
    // service asks the fixture, so each goes before what it depends on.
    void cleanup() {
        delete window_.data();
        service_.reset();
        upstream_.reset();
    }

    // A US share's day with pre- and post-market: every bar in the table, the summary against the day's
    // base, the details from the day answer.
    void aSharesDay() {
        upstream_->set(QStringLiteral("AAPL"), {200, QStringLiteral("day-prepost.json")});
        start();
        quote(QStringLiteral("AAPL"));
        open(QStringLiteral("AAPL"));
        // Once the eight rows are in, the answer has been taken over and the checks below can
        // compare without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(table().rowCount(), 8, AnswerTimeoutMs);
        QCOMPARE(window_->windowTitle(), QStringLiteral("AAPL – Apple Inc."));
        QCOMPARE(column(0), (QStringList{"2024-12-13 07:00", "2024-12-13 07:05", "2024-12-13 09:30",
                                         "2024-12-13 09:35", "2024-12-13 09:40", "2024-12-13 15:55",
                                         "2024-12-13 16:00", "2024-12-13 16:05"}));
        QCOMPARE(column(4),
                 (QStringList{"246.5", "246.8", "247.2", "247.75", "247.1", "248.13", "248.2", "248.05"}));
        QCOMPARE(column(5).value(2), QStringLiteral("2,100,300.0"));
        // The change is 248.05 - 247.96 = 0.09, or 0.036 %, which rounds to 0.0. The sentence
        // still says "Up", so the direction follows the unrounded change.
        QCOMPARE(summary(),
                 QStringLiteral("Up 0.0 % since the previous close, from 247.96 to 248.05 USD; high "
                                "248.3 at 15:55, low 246.3 at 07:00."));
        const QStringList details = text("details").split(u'\n');
        QCOMPARE(details.value(0), QStringLiteral("Apple Inc."));
        QVERIFY(details.value(1).startsWith(QStringLiteral("NasdaqGS, US dollar (USD), Equity; ")));
        // Last is 248.13, the 15:55 close, while the summary ends on the 16:05 bar at 248.05. 0.17
        // / 247.96 gives 0.069 %, here with three decimals. The time of the last trade is left out
        // of both comparisons.
        QVERIFY(details.value(2).startsWith(QStringLiteral("Last 248.13, up 0.17 (0.069 %), last trade ")));
        QVERIFY(details.value(2).endsWith(QStringLiteral("; day's range 246.24 to 249.29; previous close "
                                                         "247.96; 52-week range 164.08 to 260.1")));
        for (QPushButton* range : window_->findChildren<QPushButton*>()) {
            QVERIFY(range->isEnabled());
        }
    }

    // A fund has no 1-day or 5-day chart: those ranges are off before the first ask, the window opens on
    // its first range, and Max answered in quarters is written by its dates.
    void aFundsWholeHistory() {
        upstream_->set(QStringLiteral("VFINX"), {200, QStringLiteral("fund-max.json")});
        start();
        quote(QStringLiteral("VFINX"));
        open(QStringLiteral("VFINX"));
        // Checked without waiting, because quote() has already brought the details that switch the
        // range off.
        QVERIFY(!window_->findChild<QPushButton*>(QStringLiteral("range1D"))->isEnabled());
        QCOMPARE(window_->findChild<QPushButton*>(QStringLiteral("range5D"))->accessibleDescription(),
                 QStringLiteral("Yahoo Finance has no 5-day chart for VFINX."));
        QCOMPARE(window_->Range(), ChartRange::OneMonth);
        // The single 1d request is the one quote() caused; a second would mean that the window had
        // asked for a range the fund does not have.
        QCOMPARE(upstream_->requests(QStringLiteral("VFINX"), QStringLiteral("1d")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(upstream_->requests(QStringLiteral("VFINX"), QStringLiteral("1mo")), 1,
                                  AnswerTimeoutMs);
        window_->SelectRange(ChartRange::Max);
        QTRY_COMPARE_WITH_TIMEOUT(upstream_->requests(QStringLiteral("VFINX"), QStringLiteral("max")), 1,
                                  AnswerTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(table().rowCount(), 6, AnswerTimeoutMs);
        QCOMPARE(column(0), (QStringList{"2023-01-01", "2023-04-01", "2023-07-01", "2023-10-01", "2024-01-01",
                                         "2024-04-01"}));
        // (480.7 - 374.2) / 374.2 = 28.5 %, measured from the first bar because a whole history
        // has no previous close to start from.
        QCOMPARE(summary(), QStringLiteral("Up 28.5 % over its whole history, from 374.2 to 480.7 USD; high "
                                           "480.7 in Apr 2024, low 374.2 in Jan 2023."));
    }

    // What the window says when there is nothing to draw, in the service's words.
    void nothingToDraw_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // The status is the HTTP code the fixture answers with. This row is a successful answer
        // that holds no bars, unlike the two refusals below.
        QTest::newRow("no bars") << "SAP.DE"
                                 << "no-bars.json" << 200 << "No prices for this range.";
        QTest::newRow("unknown code")
            << "NOPE"
            << "not-found.json" << 404
            << "Yahoo Finance does not know NOPE (it may be delisted, or its exchange is not served).";
        QTest::newRow("refused range")
            << "AAPL"
            << "range-refused.json" << 422 << "This range is not available for AAPL.";
    }
    void nothingToDraw() {
        QFETCH(QString, code);
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, said);
        upstream_->set(code, {status, file});
        start();
        // No quote() first, so the window opens without details and its own ask brings the
        // outcome.
        open(code);
        QTRY_COMPARE_WITH_TIMEOUT(text("status"), said, AnswerTimeoutMs);
        QCOMPARE(table().rowCount(), 0);
        QCOMPARE(summary(), said);
        // Only the successful answer is expected to carry a name; for 404 and 422 the details are
        // not compared.
        if (status == 200) {
            QCOMPARE(text("details").section(u'\n', 0, 0), QStringLiteral("SAP SE"));
        }
    }

    // A name that looks like markup reaches the title and the details as the characters it is.
    void aNameHoldingMarkup() {
        upstream_->set(QStringLiteral("ACME.L"), {200, QStringLiteral("markup-name.json")});
        start();
        open(QStringLiteral("ACME.L"));
        const QString name =
            QStringLiteral("<b>Acme</b> & <img src=x width=20000 height=20000> Holdings plc");
        // Without quote() the name is not known at opening, so the title has to be polled until
        // the answer brings it.
        QTRY_COMPARE_WITH_TIMEOUT(window_->windowTitle(), "ACME.L – " + name, AnswerTimeoutMs);
        QCOMPARE(text("details").section(u'\n', 0, 0), name);
        QVERIFY(
            text("details").contains(QStringLiteral("London Stock Exchange (LSE), pence sterling (GBp)")));
        // A QLabel left on its default format guesses whether text is markup and would render
        // these tags.
        QCOMPARE(window_->findChild<QLabel*>(QStringLiteral("details"))->textFormat(), Qt::PlainText);
    }
};

PELLORY_TEST_MAIN(test_chartpath, TestChartPath, QApplication)
#include "test_chartpath.moc"
