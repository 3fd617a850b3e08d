#include "common/Errors.h"
#include "core/RefreshFigures.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>
#include <cfloat>

class TestRefreshFigures : public QObject {
    Q_OBJECT
private slots:
    void percentage_data() {
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("expected");
        // The previous close is last minus change, 9.5 here, and 0.5 / 9.5 gives 5.263 after
        // rounding to three decimals. For the fall it is 10.5, which gives -4.762.
        QTest::newRow("rise") << 10.0 << 0.5 << 5.263;
        QTest::newRow("fall") << 10.0 << -0.5 << -4.762;
        QTest::newRow("no change") << 10.0 << 0.0 << 0.0;
        // A close below zero (a future's settlement): the move keeps the change's sign.
        QTest::newRow("rise from a negative close") << 10.01 << 47.64 << 126.601;
        QTest::newRow("rise that stays below zero") << -30.0 << 7.63 << 20.276;
        QTest::newRow("fall below zero") << -37.63 << -55.90 << -305.966;
    }
    void percentage() {
        QFETCH(double, last);
        QFETCH(double, change);
        QFETCH(double, expected);
        QCOMPARE(PercentageMove(last, change), expected);
    }

    void percentageWithoutAPreviousCloseRaises_data() {
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("change");
        // The previous close is 2.5 - 2.5 = 0, so there is nothing to divide by.
        QTest::newRow("last equals change") << 2.5 << 2.5;
        QTest::newRow("all zero") << 0.0 << 0.0;
        // Last minus change is one and a half times DBL_MAX, more than a double can hold.
        QTest::newRow("overflow") << DBL_MAX << -DBL_MAX / 2;
    }
    void percentageWithoutAPreviousCloseRaises() {
        QFETCH(double, last);
        QFETCH(double, change);
        QVERIFY_THROWS_EXCEPTION(OverflowError, PercentageMove(last, change));
    }

    void progress_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("expected");
        // Eight entries: halves go to the even number.
        const int eighths[] = {12, 25, 38, 50, 62, 75, 88, 100};
        for (int row = 1; row <= 8; ++row) {
            QTest::addRow("%d of 8", row) << row << 9 << eighths[row - 1];
        }
        QTest::newRow("rows appended meanwhile") << 2 << 5 << 50;
        QTest::newRow("rows removed meanwhile") << 3 << 3 << 150;
    }
    void progress() {
        QFETCH(int, row);
        QFETCH(int, rowCount);
        QFETCH(int, expected);
        QCOMPARE(int(ProgressPercent(row, rowCount)), expected);
    }

    void progressThatCannotBeCountedRaises_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rowCount");
        // One row in total leaves no entries, so the division would be by zero.
        QTest::newRow("no data rows") << 1 << 1;
        // 400 of 1 entry is 40000 percent, above the signed 16-bit maximum of 32767.
        QTest::newRow("beyond 16 bits") << 400 << 2;
    }
    void progressThatCannotBeCountedRaises() {
        QFETCH(int, row);
        QFETCH(int, rowCount);
        QVERIFY_THROWS_EXCEPTION(OverflowError, ProgressPercent(row, rowCount));
    }
};

PELLORY_TEST_MAIN(test_refreshfigures, TestRefreshFigures, QCoreApplication)
#include "test_refreshfigures.moc"
