#include "chart/ChartWindow.h"
#include "chart/PriceChart.h"
#include "tests/chart/ChartSamples.h"
#include "tests/support/TestRegistry.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace ChartSamples;

// The chart window of a code, fed bars and details built here through a service that answers as the
// program's own does: what it shows, what it reads aloud, and how the keyboard drives it.
class TestChartWindow : public QObject {
    Q_OBJECT
    ChartStandIn service_;
    // Becomes null when the window is destroyed, which is how the tests see that closing it also
    // deletes it.
    QPointer<ChartWindow> window_;

    // Returns the result instead of checking it here, so that QVERIFY(open()) ends the calling
    // test itself when the window does not become active.
    bool open(const QString& code = QStringLiteral("ACME")) {
        window_ = new ChartWindow(code, service_.Service(), nullptr);
        window_->show();
        return QTest::qWaitForWindowActive(window_);
    }
    // Finds a child by object name and type; the plain QWidget default is enough for visibility,
    // focus and accessible texts. No match gives null, which the callers dereference, so the names
    // here must follow those set in the window.
    template <typename T = QWidget> T* control(const char* name) const {
        return window_->findChild<T*>(QLatin1String(name));
    }
    QString text(const char* label) const { return control<QLabel>(label)->text(); }
    QAbstractItemModel& table() const { return *control<QTableView>("priceTable")->model(); }
    QStringList row(int r) const {
        QStringList cells;
        for (int c = 0; c < table().columnCount(); ++c) {
            cells << table().index(r, c).data().toString();
        }
        return cells;
    }
    QString summary() const { return control("priceChart")->accessibleDescription(); }
    // Sends the key to whatever has the focus, as a real keyboard would. The window must be active
    // for that, which open() waits for.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() { service_ = ChartStandIn(); }
    void cleanup() { delete window_.data(); }

    // A share opens on one day: its details, title, table, summary and readout, all from the answer.
    void aShareOpensOnOneDay() {
        service_.details = Share();
        service_.answers.insert(int(ChartRange::OneDay), Answer(OneDay()));
        QVERIFY(open());
        // The readout stays empty until bars have arrived, so it serves as the signal that the
        // answer is in; the checks below then need no waiting.
        QTRY_VERIFY(!text("readout").isEmpty());
        QCOMPARE(service_.asks.size(), 1);
        QCOMPARE(service_.asks[0].code, QStringLiteral("ACME"));
        QCOMPARE(service_.asks[0].range, ChartRange::OneDay);
        // The ask names the window as its context, which ties the answer to the window's lifetime.
        QCOMPARE(service_.asks[0].context.data(), static_cast<QObject*>(window_.data()));
        QCOMPARE(window_->windowTitle(), QStringLiteral("ACME – Acme Corp."));
        QVERIFY(control<QPushButton>("range1D")->isChecked());

        const QStringList details = text("details").split(u'\n');
        QCOMPARE(details.size(), 3);
        QCOMPARE(details[0], QStringLiteral("Acme Corp."));
        // The market state between these two ends depends on when the test runs, so only the
        // beginning and the end of the line are compared.
        QVERIFY(details[1].startsWith(QStringLiteral("NasdaqGS, US dollar (USD), Equity; ")));
        QVERIFY(details[1].endsWith(QStringLiteral(" per schedule")));
        QCOMPARE(details[2],
                 QStringLiteral("Last 321.5, up 1.04 (0.325 %), last trade Fri 13 Dec 16:00; day's "
                                "range 320.5 to 322.0; previous close 320.46; 52-week range 250.1 "
                                "to 330.25"));

        // The 09:35 bar without prices keeps its row, with empty cells after the time, so rows and
        // bars have the same indexes.
        QCOMPARE(table().rowCount(), 6);
        QStringList headers;
        for (int c = 0; c < table().columnCount(); ++c) {
            headers << table().headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(headers, (QStringList{"Time", "Open", "High", "Low", "Close", "Volume"}));
        // Absent values are empty cells, not zeros, so a bar with a close alone cannot be taken
        // for one that fell to 0.
        QCOMPARE(row(0), (QStringList{"2024-12-13 08:00", "", "", "", "320.0", ""}));
        QCOMPARE(row(2),
                 (QStringList{"2024-12-13 09:30", "321.1", "322.0", "320.5", "321.66", "1,234,567.0"}));
        QCOMPARE(row(3), (QStringList{"2024-12-13 09:35", "", "", "", "", ""}));
        QCOMPARE(row(4), (QStringList{"2024-12-13 09:40", "321.6", "321.7", "320.9", "321.0", "20,000.0"}));

        QCOMPARE(control("priceChart")->accessibleName(), QStringLiteral("Price chart"));
        QCOMPARE(summary(),
                 QStringLiteral("Up 0.3 % since the previous close, from 320.46 to 321.5 USD; high "
                                "322.0 at 09:30, low 320.0 at 08:00."));
        // No key has been pressed yet, so the readout starts on the last bar.
        QCOMPARE(text("readout"), QStringLiteral("Fri 13 Dec 16:00: close 321.5; up 1.04 (0.3 %) since the "
                                                 "previous close"));
        // The readout is read by its text alone; every label of outside text shows it as text.
        QVERIFY(control("readout")->accessibleName().isEmpty());
        for (const char* name : {"readout", "details", "status"}) {
            QCOMPARE(control<QLabel>(name)->textFormat(), Qt::PlainText);
        }
        QVERIFY(!control("status")->isVisible());
    }

    // A fund has neither a 1-day nor a 5-day chart: those ranges are off and say why, and the window opens
    // on the first one it has; the answer's coarser bars are written by their dates.
    void aFundOpensOnItsFirstRange() {
        // The one-month answer carries the fund's details but no bars, so the window has a name to
        // show and still nothing to draw.
        ChartBars month = FundMax();
        month.range = ChartRange::OneMonth;
        month.bars.clear();
        service_.details = FundMax().details;
        service_.answers.insert(int(ChartRange::OneMonth), Answer(month));
        service_.answers.insert(int(ChartRange::Max), Answer(FundMax()));
        QVERIFY(open(QStringLiteral("VFIAX")));
        // value(0) yields a default entry if nothing was asked, so the comparison fails instead of
        // indexing into an empty list.
        QCOMPARE(service_.asks.value(0).range, ChartRange::OneMonth);
        QVERIFY(control<QPushButton>("range1M")->isChecked());
        const struct {
            const char* button;
            const char* sentence;
        } off[] = {{"range1D", "Yahoo Finance has no 1-day chart for VFIAX."},
                   {"range5D", "Yahoo Finance has no 5-day chart for VFIAX."}};
        for (const auto& range : off) {
            const QPushButton* button = control<QPushButton>(range.button);
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->accessibleDescription(), QString::fromUtf8(range.sentence));
            // The <qt> prefix makes Qt treat the tooltip as rich text, which wraps long sentences;
            // it also means that the code inside has to be escaped.
            QCOMPARE(button->toolTip(), "<qt>" + QString::fromUtf8(range.sentence));
        }
        QTRY_COMPARE(text("status"), QStringLiteral("No prices for this range."));
        QVERIFY(text("details").startsWith(QStringLiteral("Vanguard 500 Index Fund Admiral Shares\n")));

        // The shortcut of a range that is off must not get past the disabled button: the count of
        // asks stays at one.
        key(Qt::Key_1, Qt::AltModifier);
        QCOMPARE(service_.asks.size(), 1);
        key(Qt::Key_8, Qt::AltModifier);
        QCOMPARE(service_.asks.size(), 2);
        QCOMPARE(service_.asks[1].range, ChartRange::Max);
        QTRY_COMPARE(table().rowCount(), 4);
        QCOMPARE(row(1), (QStringList{"2000-04-01", "", "", "", "110.0", ""}));
        QCOMPARE(row(2), (QStringList{"2000-07-01", "", "", "", "", ""}));
        QCOMPARE(summary(), QStringLiteral("Down 10.0 % over its whole history, from 100.0 to 90.0 USD; high "
                                           "110.0 in Apr 2000, low 90.0 in Oct 2000."));
        QVERIFY(control<QPushButton>("rangeMax")->isChecked());
    }

    // Every range has its button, its spoken name and its Alt+digit.
    void rangesByAltAndDigit() {
        // No answers are entered, so the asks stay open for the whole test and only the buttons
        // and the log matter.
        service_.details = Share();
        QVERIFY(open());
        // Both lists follow the order of ChartRange, because the loop uses one index for the
        // button, the spoken name, the enum value and the digit: index 4 is rangeYTD, "Year to
        // date" and Alt+5.
        const char* const names[] = {"range1D",  "range5D", "range1M", "range6M",
                                     "rangeYTD", "range1Y", "range5Y", "rangeMax"};
        const char* const spoken[] = {"1 day",        "5 days", "1 month", "6 months",
                                      "Year to date", "1 year", "5 years", "All"};
        // Counts down because the window already shows one day: the first seven presses each move
        // to a new range, and the last returns to the one it opened on.
        for (int i = 7; i >= 0; --i) {
            key(Qt::Key_1 + i, Qt::AltModifier);
            QCOMPARE(window_->Range(), ChartRange(i));
            QPushButton* button = control<QPushButton>(names[i]);
            QVERIFY(button->isChecked());
            QCOMPARE(button->accessibleName(), QString::fromUtf8(spoken[i]));
        }
        // Each range asked once: one day's first ask, unanswered here, is still under way.
        QList<ChartRange> asked;
        for (const ChartStandIn::Ask& ask : service_.asks) {
            asked << ask.range;
        }
        // Opening and eight presses select a range nine times but log eight asks, since the final
        // Alt+1 finds its range still waiting for an answer.
        QCOMPARE(asked, (QList<ChartRange>{ChartRange::OneDay, ChartRange::Max, ChartRange::FiveYears,
                                           ChartRange::OneYear, ChartRange::YearToDate, ChartRange::SixMonths,
                                           ChartRange::OneMonth, ChartRange::FiveDays}));
    }

    // The crosshair by the keys, the table by T, candles by C, the copy by Ctrl+C and Esc to close.
    void theKeyboardDrivesTheChart() {
        service_.details = Share();
        service_.answers.insert(int(ChartRange::OneDay), Answer(OneDay()));
        service_.answers.insert(int(ChartRange::FiveDays), Answer(FiveDays()));
        QVERIFY(open());
        QTRY_VERIFY(!text("readout").isEmpty());
        key(Qt::Key_2, Qt::AltModifier);
        QTRY_COMPARE(table().rowCount(), 3);
        const auto readsBar = [this](const char* start) { return text("readout").startsWith(start); };
        // After a change of range the crosshair is on the last bar of the new chart, not at its
        // old index.
        QVERIFY(readsBar("Fri 13 Dec 15:30: "));
        QVERIFY(QApplication::focusWidget() == control("priceChart"));
        key(Qt::Key_Left);
        QVERIFY(readsBar("Thu 12 Dec 15:45: "));
        key(Qt::Key_Home);
        QVERIFY(readsBar("Wed 11 Dec 09:30: "));
        key(Qt::Key_Right);
        QVERIFY(readsBar("Thu 12 Dec 15:45: "));
        key(Qt::Key_End);
        QVERIFY(readsBar("Fri 13 Dec 15:30: "));
        // Page Down goes back in time and Page Up forward. From bar 2 it stops at bar 1, the day
        // before, and does not run on to the first bar.
        key(Qt::Key_PageDown);
        QVERIFY(readsBar("Thu 12 Dec 15:45: "));
        key(Qt::Key_PageUp);
        QVERIFY(readsBar("Fri 13 Dec 15:30: "));
        QCOMPARE(static_cast<PriceChart*>(control("priceChart"))->Crosshair(), 2);

        key(Qt::Key_C);
        QVERIFY(control<QPushButton>("candles")->isChecked());
        // Grabbing the widget makes it paint itself, so the candle drawing really runs; what it
        // looks like is not checked.
        QVERIFY(!control("priceChart")->grab().isNull());

        key(Qt::Key_T);
        QVERIFY(control<QPushButton>("table")->isChecked());
        QVERIFY(control("priceTable")->isVisible());
        QVERIFY(!control("priceChart")->isVisible());
        QCOMPARE(control("priceTable")->accessibleName(), QStringLiteral("Prices"));
        // The focus has to move along with the view, because the chart is hidden now and the next
        // T goes to the focused widget.
        QVERIFY(QApplication::focusWidget() == control("priceTable"));
        key(Qt::Key_T);
        QVERIFY(control("priceChart")->isVisible());
        QVERIFY(!control("priceTable")->isVisible());

        key(Qt::Key_C, Qt::ControlModifier);
        // The copy is the readout, a line break and the summary. This compares it with what the
        // window shows; the check below fixes the actual words.
        QCOMPARE(QApplication::clipboard()->text(), text("readout") + u'\n' + summary());
        QVERIFY(QApplication::clipboard()->text().endsWith(QStringLiteral(
            "\nUp 2.2 % over 5 days, from 321.66 to 328.88 USD; high 329.44 on Fri 13 Dec, low "
            "319.35 on Thu 12 Dec.")));

        key(Qt::Key_Escape);
        // Esc closes the window and its deletion follows through the event loop, so the pointer is
        // polled instead of tested at once.
        QTRY_VERIFY(!window_);
    }

    // When there is nothing to draw the window says why in plain words, and the details still show.
    void nothingToDraw_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("status");
        // An empty reason leaves the wording to the window, which puts the code in where the
        // sentence needs it. The rows that give a reason expect exactly that text as the status.
        QTest::newRow("no bars") << int(ChartAnswer::Outcome::NoBars) << ""
                                 << "No prices for this range.";
        QTest::newRow("unknown code")
            << int(ChartAnswer::Outcome::UnknownCode) << "Yahoo Finance does not know the code ACME."
            << "Yahoo Finance does not know the code ACME.";
        QTest::newRow("refused range") << int(ChartAnswer::Outcome::RangeRefused) << ""
                                       << "This range is not available for ACME.";
        QTest::newRow("no connection")
            << int(ChartAnswer::Outcome::Unavailable) << "No connection to Yahoo Finance."
            << "No connection to Yahoo Finance.";
    }
    void nothingToDraw() {
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        QFETCH(QString, status);
        service_.details = Share();
        ChartAnswer answer = Failed(ChartAnswer::Outcome(outcome), reason);
        // An answer without bars still describes the code, so it gets details like a real one; the
        // other outcomes bring none, and the window must keep those it had at opening.
        if (answer.outcome == ChartAnswer::Outcome::NoBars) {
            answer.chart.details = Share();
        }
        service_.answers.insert(int(ChartRange::OneDay), answer);
        QVERIFY(open());
        QTRY_COMPARE(text("status"), status);
        QVERIFY(control("status")->isVisible());
        QCOMPARE(table().rowCount(), 0);
        // The summary repeats the status, so a screen reader on the chart hears the reason and not
        // an empty description.
        QCOMPARE(summary(), status);
        QVERIFY(text("readout").isEmpty());
        QVERIFY(text("details").startsWith(QStringLiteral("Acme Corp.\n")));
    }

    // Without a connection the last chart of the range stays, marked with its time.
    void theLastChartStaysWhenTheServiceCannotAnswer() {
        service_.details = Share();
        service_.answers.insert(int(ChartRange::OneDay), Answer(OneDay()));
        QVERIFY(open());
        QTRY_COMPARE(table().rowCount(), 6);
        // insert() replaces the answer held for the same range, so the next ask fails where the
        // first one succeeded.
        service_.answers.insert(int(ChartRange::OneDay), Failed(ChartAnswer::Outcome::Unavailable,
                                                                QStringLiteral("No connection to Yahoo "
                                                                               "Finance.")));
        window_->AskAgain();
        // Status and chart are shown together here, unlike in nothingToDraw: the six rows and the
        // summary of the earlier answer remain.
        QTRY_COMPARE(text("status"), QStringLiteral("As of 14:05. No connection to Yahoo Finance."));
        QCOMPARE(table().rowCount(), 6);
        QVERIFY(summary().startsWith(QStringLiteral("Up 0.3 %")));
    }

    // A refresh asks the range on screen again, a minimised window only once it is shown again; a closed
    // window's ask named the window, so its answer has nowhere to go.
    void asksAgainOnRefreshNeverWhileMinimised() {
        service_.details = Share();
        service_.answers.insert(int(ChartRange::OneDay), Answer(OneDay()));
        QVERIFY(open());
        QTRY_VERIFY(!text("readout").isEmpty());
        window_->AskAgain();
        QCOMPARE(service_.asks.size(), 2);
        // Lets the second answer arrive. A range still under way is not asked again, so without
        // this the ask expected after showNormal() could be held back.
        QCoreApplication::processEvents();
        window_->showMinimized();
        window_->AskAgain();
        window_->AskAgain();
        // Both calls while minimised add nothing to the log; together they lead to one ask when
        // the window is shown again, which makes three.
        QCOMPARE(service_.asks.size(), 2);
        window_->showNormal();
        QCOMPARE(service_.asks.size(), 3);
        QCOMPARE(service_.asks[2].range, ChartRange::OneDay);
        // Closes straight after the third ask, with no event processing in between, so that ask is
        // still unanswered when the window goes. Its context must then read as null.
        window_->close();
        QTRY_VERIFY(!window_);
        QVERIFY(!service_.asks[2].context);
    }

    // With a quote host of the list's own there is no chart to ask for, and the window says so.
    void aConfiguredQuoteHostAsksNothing() {
        // Only the sentence is set and no callers are given, so the window has to look at it
        // before it tries to ask anything.
        ChartService none;
        none.unavailable =
            QStringLiteral("Charts come from the program's own quote service; this list uses the "
                           "quote host 127.0.0.1:8765.");
        window_ = new ChartWindow(QStringLiteral("ACME"), none, nullptr);
        window_->show();
        // Compared without waiting, since this status comes from the service's own field and not
        // from an answer.
        QCOMPARE(text("status"), none.unavailable);
        QVERIFY(!control("range1D")->isEnabled());
        QVERIFY(!control("table")->isEnabled());
        // Must do nothing here, as there is nobody to ask. The title stays the bare code because
        // no details ever bring a name.
        window_->AskAgain();
        QCOMPARE(window_->windowTitle(), QStringLiteral("ACME"));
    }

    // A name from the network is shown as the characters it is, in the title, the details and tooltips.
    void aNameHoldingMarkupIsText() {
        // Based on the fund because its 1-day range is off: only a range that is off has the
        // sentence with the code in its tooltip.
        ChartDetails details = FundMax().details;
        details.code = QStringLiteral("<b>X");
        details.name = QStringLiteral("<b>Big</b> & <img src=x width=20000 height=20000>");
        service_.details = details;
        QVERIFY(open(QStringLiteral("<b>X")));
        QCOMPARE(window_->windowTitle(), "<b>X – " + details.name);
        QCOMPARE(text("details").section(u'\n', 0, 0), details.name);
        // The tooltip is rich text, so the brackets of the code must appear as entities. The title
        // and the details are plain text and keep the characters unescaped; escaping there would
        // show the entities themselves.
        QCOMPARE(control("range1D")->toolTip(),
                 QStringLiteral("<qt>Yahoo Finance has no 1-day chart for &lt;b&gt;X."));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp; without it the
// class would lack its meta-object code and fail to link.
PELLORY_TEST_MAIN(test_chartwindow, TestChartWindow, QApplication)
#include "test_chartwindow.moc"
