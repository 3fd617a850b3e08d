#include "common/Guarded.h"
#include "common/Logging.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>
#include <stdexcept>

namespace {

// What reached the log while a test ran: "category: text" per message.
QStringList logged;

void record(QtMsgType, const QMessageLogContext& context, const QString& text) {
    logged << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
}

enum class Outcome { Succeeds, ThrowsStd, ThrowsOther };

void runStep(Outcome outcome) {
    if (outcome == Outcome::ThrowsStd) {
        throw std::runtime_error("the disk is full");
    }
    if (outcome == Outcome::ThrowsOther) {
        throw 42;
    }
}

} // namespace

class TestGuarded : public QObject {
    Q_OBJECT
private slots:
    void init() {
        logged.clear();
        qInstallMessageHandler(record);
    }
    void cleanup() {
        // Handler and filter rules belong to the whole process, so both are put back or a later
        // test would inherit them.
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
    }

    void failuresAreQuietUnlessSwitchedOn() {
        // Holds addresses, since a QLoggingCategory cannot be copied.
        for (const auto* category : {&lcRefresh(), &lcNet(), &lcList()}) {
            QVERIFY(!category->isDebugEnabled());
            QVERIFY(!category->isInfoEnabled());
        }
        QVERIFY(!Guarded(lcList(), "saving", [] { runStep(Outcome::ThrowsStd); }));
        QCOMPARE(logged, QStringList());
    }

    void stepOutcomeIsReportedAndFailuresLeaveTheirReason_data() {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QStringList>("trail");
        QTest::newRow("success") << Outcome::Succeeds << true << QStringList();
        QTest::newRow("standard exception")
            << Outcome::ThrowsStd << false << QStringList{"pellory.net: resuming failed: the disk is full"};
        QTest::newRow("anything else")
            << Outcome::ThrowsOther << false
            << QStringList{"pellory.net: resuming failed for a reason it did not give"};
    }
    void stepOutcomeIsReportedAndFailuresLeaveTheirReason() {
        QFETCH(Outcome, outcome);
        QFETCH(bool, succeeded);
        QFETCH(QStringList, trail);
        QLoggingCategory::setFilterRules(QStringLiteral("pellory.*=true"));
        bool ran = false;
        QCOMPARE(Guarded(lcNet(), "resuming",
                         [&] {
                             ran = true;
                             runStep(outcome);
                         }),
                 succeeded);
        // Shows that a false result came from the step throwing, not from the step being skipped.
        QVERIFY(ran);
        QCOMPARE(logged, trail);
    }

    // The bound form runs each step on its own: a failing one costs only itself.
    void boundGuardGoesOnAfterAFailure() {
        QLoggingCategory::setFilterRules(QStringLiteral("pellory.refresh=true"));
        const StepGuard guarded(lcRefresh(), "a refresh step");
        int ran = 0;
        guarded([&] {
            ++ran;
            runStep(Outcome::ThrowsStd);
        });
        QVERIFY(guarded([&] { ++ran; }));
        QCOMPARE(ran, 2);
        // One message for two calls: the step that succeeded adds nothing.
        QCOMPARE(logged, QStringList{"pellory.refresh: a refresh step failed: the disk is full"});
    }
};

PELLORY_TEST_MAIN(test_guarded, TestGuarded, QCoreApplication)
#include "test_guarded.moc"
