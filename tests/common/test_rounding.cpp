/*
 * Checks rounding to a 16-bit integer and to a number of decimal places. In both, a value exactly
 * halfway goes to the even neighbour, and the integer form raises OverflowError when the result
 * does not fit.
 */
#include "common/Errors.h"
#include "common/Rounding.h"
#include "tests/support/TestRegistry.h"

#include <QTest>
#include <cmath>

class TestRounding : public QObject {
    Q_OBJECT
private slots:
    void toInt16_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        // Halves go to the even side: 2.5 falls to 2, while 3.5 rises to 4.
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("27.5") << 27.5 << 28;
        QTest::newRow("26.5") << 26.5 << 26;
        QTest::newRow("0.4") << 0.4 << 0;
        // The range applies to the rounded value, so 32767.4 passes although it exceeds 32767;
        // 32767.5 becomes 32768 and raises.
        QTest::newRow("upper edge") << 32767.4 << 32767;
        QTest::newRow("lower edge") << -32768.5 << -32768;
    }
    void toInt16() {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(int(RoundToInt16(value)), expected);
    }

    void toInt16OutOfRangeRaises_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("32768") << 32768.0;
        QTest::newRow("32767.5 rounds to even 32768") << 32767.5;
        QTest::newRow("-32769") << -32769.0;
        QTest::newRow("infinity") << HUGE_VAL;
        QTest::newRow("nan") << std::nan("");
    }
    void toInt16OutOfRangeRaises() {
        QFETCH(double, value);
        QVERIFY_THROWS_EXCEPTION(OverflowError, RoundToInt16(value));
    }

    void toPlaces_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("5.263") << 0.5 / 9.5 * 100 << 5.263;
        QTest::newRow("-4.762") << -0.5 / 10.5 * 100 << -4.762;
        // Both halfway values are exact in binary: 0.0625 is 62.5 thousandths and goes to 62,
        // 0.1875 is 187.5 and goes to 188.
        QTest::newRow("halfway to even down") << 0.0625 << 0.062;
        QTest::newRow("halfway to even up") << 0.1875 << 0.188;
        QTest::newRow("whole") << 7.0 << 7.0;
    }
    void toPlaces() {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(RoundToPlaces(value, 3), expected);
    }
};

PELLORY_TEST_APPLESS_MAIN(test_rounding, TestRounding)
#include "test_rounding.moc"
