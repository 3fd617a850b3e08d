#include "schedule/IntervalKeyFilter.h"
#include "schedule/UpdateScheduler.h"
#include "tests/schedule/SchedulerProbe.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// "5 on" stands for the caption "Next update scheduled for 5 minutes" with the timer on, "none off" for
// "No updates scheduled" with the timer off; a refresh notes what it saw in brackets, as in "[0 off]".
QString state(const QString& caption, bool timerOn) {
    static const QString before = QStringLiteral("Next update scheduled for ");
    static const QString after = QStringLiteral(" minutes");
    QString shown = caption;
    if (caption == QStringLiteral("No updates scheduled")) {
        shown = QStringLiteral("none");
    } else if (caption.startsWith(before) && caption.endsWith(after)) {
        shown = caption.mid(before.size(), caption.size() - before.size() - after.size());
    }
    return shown + (timerOn ? QStringLiteral(" on") : QStringLiteral(" off"));
}

} // namespace

// The window's three widgets, the scheduler over them, and a refresh that records what it saw.
// Ticks are driven by the test; the timer's period is long enough never to fire on its own.
struct Window {
    QLineEdit txtTime;
    QLabel lblNextUpdate;
    QTimer tmrUpdate;
    // Extra work for the next refresh; while it is empty, a refresh just records.
    std::function<void()> duringRefresh;
    QStringList seen;
    int refreshes = 0;
    // Has to stay the last member: it is given pointers to the widgets above, and being destroyed
    // first it never outlives them.
    UpdateScheduler scheduler{&txtTime, &lblNextUpdate, &tmrUpdate, [this] { refresh(); }};

    Window() {
        tmrUpdate.setInterval(60 * 60 * 1000);
        tmrUpdate.start();
    }
    QString now() const { return state(lblNextUpdate.text(), tmrUpdate.isActive()); }
    void refresh() {
        ++refreshes;
        seen << QLatin1Char('[') + now() + QLatin1Char(']');
        if (auto action = std::exchange(duringRefresh, nullptr)) {
            action();
        }
    }
    // "arm" arms, "t" ticks, "=text" puts text into the box; each step notes the state it leaves.
    void run(const QStringList& steps) {
        for (const QString& step : steps) {
            if (step == QStringLiteral("arm")) {
                scheduler.Arm();
            } else if (step == QStringLiteral("t")) {
                scheduler.OnTick();
            } else {
                txtTime.setText(step.mid(1));
            }
            seen << now();
        }
    }
};

class TestUpdateScheduler : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test and every row. The fixed locale keeps the decimal point
    // in texts such as 2.5 independent of the machine.
    void init() { QLocale::setDefault(QLocale::c()); }

    // Building the scheduler must leave the empty caption and the running timer as they are; the
    // first step is what changes them.
    void initialState() {
        Window w;
        QCOMPARE(w.lblNextUpdate.text(), QString());
        QVERIFY(w.tmrUpdate.isActive());
        QCOMPARE(SchedulerProbe::ElapsedMinutes(w.scheduler), 0);
    }

    void schedule_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("insideFirstRefresh");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<int>("elapsed");

        const QStringList none;
        QTest::newRow("interval 5 counts down, refreshes at 0, starts again")
            << QStringList{"=5", "arm", "t", "t", "t", "t", "t", "t"} << none
            << QStringList{"5 on", "5 on", "4 on", "3 on", "2 on", "1 on", "[0 off]", "5 on", "4 on"} << 1
            << 1;
        QTest::newRow("interval 1 refreshes on every tick")
            << QStringList{"=1", "arm", "t", "t"} << none
            << QStringList{"1 on", "1 on", "[0 off]", "1 on", "[0 off]", "1 on"} << 2 << 0;
        QTest::newRow("10 lowered to 3 after 5 ticks refreshes on the next")
            << QStringList{"=10", "t", "t", "t", "t", "t", "=3", "t", "t"} << none
            << QStringList{"10 on", "9 on", "8 on",     "7 on", "6 on",
                           "5 on",  "3 on", "[-3 off]", "3 on", "2 on"}
            << 1 << 1;
        QTest::newRow("10 raised to 12 after 3 ticks")
            << QStringList{"=10", "t", "t", "t", "=12", "t"} << none
            << QStringList{"10 on", "9 on", "8 on", "7 on", "12 on", "8 on"} << 0 << 4;
        QTest::newRow("cleared after 4 ticks, then 10: the count goes on")
            << QStringList{"=10", "t", "t", "t", "t", "=", "=10", "t"} << none
            << QStringList{"10 on", "9 on", "8 on", "7 on", "6 on", "none off", "10 on", "5 on"} << 0 << 5;
        QTest::newRow("1:30 counts as 1") << QStringList{"=1:30", "arm", "t"} << none
                                          << QStringList{"1 on", "1 on", "[0 off]", "1 on"} << 1 << 0;
        QTest::newRow("0.4 is shown, then rounds to 0 on the tick")
            << QStringList{"=0.4", "arm", "t", "t"} << none
            << QStringList{"0.4 on", "0.4 on", "none off", "none off"} << 0 << 0;
        QTest::newRow("2.5 is shown, and counts as 2")
            << QStringList{"=2.5", "t", "t"} << none << QStringList{"2.5 on", "1 on", "[0 off]", "2 on"} << 1
            << 0;
        QTest::newRow("32768 never ticks")
            << QStringList{"=32768", "arm", "t", "t"} << none
            << QStringList{"32768 on", "32768 on", "32768 on", "32768 on"} << 0 << 0;
        QTest::newRow("32767 counts")
            << QStringList{"=32767", "t"} << none << QStringList{"32767 on", "32766 on"} << 0 << 1;
        QTest::newRow("no saved interval") << QStringList{"=0", "arm", "t"} << none
                                           << QStringList{"none off", "none off", "none off"} << 0 << 0;
        QTest::newRow("negative and wordy texts schedule nothing")
            << QStringList{"=-5", "t", "=abc", "t", "=.", "t"} << none
            << QStringList{"none off", "none off", "none off", "none off", "none off", "none off"} << 0 << 0;
        QTest::newRow("start-up ended before the restore: the first tick stops the timer")
            << QStringList{"t"} << none << QStringList{"none off"} << 0 << 0;
        QTest::newRow("emptied during a tick's refresh")
            << QStringList{"=2", "t", "t", "t"} << QStringList{"="}
            << QStringList{"2 on", "1 on", "[0 off]", "none off", "2 on", "none off"} << 1 << 0;
        QTest::newRow("a tick during a tick's refresh after the interval was set again")
            << QStringList{"=2", "t", "t", "t", "t", "t"} << QStringList{"=3", "t"}
            << QStringList{"2 on", "1 on", "[0 off]", "3 on",    "[0 off]", "3 on",
                           "2 on", "2 on", "1 on",    "[0 off]", "3 on"}
            << 3 << 0;
    }
    void schedule() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, insideFirstRefresh);
        QFETCH(QStringList, expected);
        QFETCH(int, refreshes);
        QFETCH(int, elapsed);

        Window w;
        if (!insideFirstRefresh.isEmpty()) {
            w.duringRefresh = [&w, insideFirstRefresh] { w.run(insideFirstRefresh); };
        }
        w.run(steps);
        QCOMPARE(w.seen, expected);
        QCOMPARE(w.refreshes, refreshes);
        QCOMPARE(SchedulerProbe::ElapsedMinutes(w.scheduler), elapsed);
    }

    // The window may close while the refresh pumps events, taking the scheduler and its widgets with it.
    void widgetGoneDuringRefresh_data() {
        QTest::addColumn<QString>("gone");
        QTest::newRow("box") << "box";
        QTest::newRow("label") << "label";
        QTest::newRow("timer") << "timer";
        QTest::newRow("scheduler") << "scheduler";
    }
    void widgetGoneDuringRefresh() {
        QFETCH(QString, gone);
        auto txtTime = std::make_unique<QLineEdit>();
        auto lblNextUpdate = std::make_unique<QLabel>();
        auto tmrUpdate = std::make_unique<QTimer>();
        tmrUpdate->setInterval(60 * 60 * 1000);
        std::unique_ptr<UpdateScheduler> scheduler;
        const auto close = [&] {
            if (gone == QStringLiteral("box")) {
                txtTime.reset();
            } else if (gone == QStringLiteral("label")) {
                lblNextUpdate.reset();
            } else if (gone == QStringLiteral("timer")) {
                tmrUpdate.reset();
            } else {
                scheduler.reset();
            }
        };
        scheduler =
            std::make_unique<UpdateScheduler>(txtTime.get(), lblNextUpdate.get(), tmrUpdate.get(), close);
        txtTime->setText(QStringLiteral("1"));

        if (scheduler) {
            scheduler->OnTick();
        }

        if (lblNextUpdate) {
            QCOMPARE(lblNextUpdate->text(), QStringLiteral("Next update scheduled for 0 minutes"));
        }
        if (tmrUpdate) {
            QVERIFY(!tmrUpdate->isActive());
        }
        if (scheduler) {
            QCOMPARE(SchedulerProbe::ElapsedMinutes(*scheduler), 1);
            scheduler->OnTick();
            scheduler->OnIntervalChanged();
            QCOMPARE(SchedulerProbe::ElapsedMinutes(*scheduler), 1);
        }
    }

    // The exception must not leave OnTick. It skips the steps after the refresh, so the caption
    // stays at 0, the timer stays off and the counted minute remains.
    void failingRefreshEndsTheTickSilently() {
        QLineEdit txtTime(QStringLiteral("1"));
        QLabel lblNextUpdate;
        QTimer tmrUpdate;
        tmrUpdate.setInterval(60 * 60 * 1000);
        UpdateScheduler scheduler(&txtTime, &lblNextUpdate, &tmrUpdate,
                                  [] { throw std::runtime_error("boom"); });
        // The text was in the box before the scheduler existed, so no text change has reached it;
        // Arm is called instead.
        scheduler.Arm();
        scheduler.OnTick();
        QCOMPARE(lblNextUpdate.text(), QStringLiteral("Next update scheduled for 0 minutes"));
        QVERIFY(!tmrUpdate.isActive());
        QCOMPARE(SchedulerProbe::ElapsedMinutes(scheduler), 1);
    }

    // With the refresh log switched on, a tick that gives up says why.
    void swallowedFailureLeavesItsReason() {
        QLoggingCategory::setFilterRules(QStringLiteral("pellory.refresh=true"));
        Window w;
        w.txtTime.setText(QStringLiteral("40000"));
        // Must be announced before the tick. Qt Test fails the test if the message never comes, so
        // this is the check for the logged reason as well.
        QTest::ignoreMessage(QtInfoMsg,
                             "counting a minute towards the next update failed: value does not fit a "
                             "16-bit whole number");
        w.scheduler.OnTick();
        // Put back before the comparisons, since a failing one returns at once and would leave the
        // log switched on for later tests.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(SchedulerProbe::ElapsedMinutes(w.scheduler), 0);
        QCOMPARE(w.refreshes, 0);
    }

    // What the filter lets through is what the scheduler reads.
    void typedIntervalReachesTheCaption_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1:30") << "1:30"
                              << "Next update scheduled for 1 minutes";
        QTest::newRow("point dropped") << "1.5"
                                       << "Next update scheduled for 15 minutes";
        QTest::newRow("minus dropped") << "-5"
                                       << "Next update scheduled for 5 minutes";
        // Every letter is dropped, so the text never changes and the caption keeps its initial
        // empty state; it does not become "No updates scheduled".
        QTest::newRow("letters only") << "ab"
                                      << "";
    }
    void typedIntervalReachesTheCaption() {
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        Window w;
        IntervalKeyFilter filter;
        w.txtTime.installEventFilter(&filter);
        // The caption follows each accepted key, and the last change counts: 1:30 ends as 1, while
        // 1.5 reaches the scheduler as 15.
        QTest::keyClicks(&w.txtTime, typed);
        QCOMPARE(w.lblNextUpdate.text(), caption);
    }
};

PELLORY_TEST_MAIN(test_updatescheduler, TestUpdateScheduler, QApplication)
#include "test_updatescheduler.moc"
