#include "core/EntryValues.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>
#include <bit>
#include <cmath>
#include <limits>

// Whatever form a value is kept in, it reads back as it was written: kind, text and bits.
class TestEntryValues : public QObject {
    Q_OBJECT
private slots:
    void valuesReadBackAsWritten_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("number") << QVariant(12.25);
        QTest::newRow("negative zero") << QVariant(-0.0);
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("code") << QVariant(QStringLiteral("BHP.AX"));
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("move") << QVariant(QStringLiteral("-1.23456789012345 %"));
        QTest::newRow("move with a comma") << QVariant(QStringLiteral("4,5 %"));
        QTest::newRow("move of nothing") << QVariant(QStringLiteral("0 %"));
        QTest::newRow("move in exponent form") << QVariant(QStringLiteral("1E+15 %"));
        // Texts no number words back to exactly stay texts.
        QTest::newRow("trailing zero") << QVariant(QStringLiteral("1.50 %"));
        QTest::newRow("leading plus") << QVariant(QStringLiteral("+1.5 %"));
        QTest::newRow("negative zero move") << QVariant(QStringLiteral("-0 %"));
        QTest::newRow("point and comma") << QVariant(QStringLiteral("1,000.5 %"));
        QTest::newRow("no number") << QVariant(QStringLiteral(" %"));
        QTest::newRow("other separator") << QVariant(QString::fromUtf8("1\xd9\xab"
                                                                       "5 %"));
        QTest::newRow("no blank") << QVariant(QStringLiteral("1.5%"));
        QTest::newRow("sixteen digits") << QVariant(QStringLiteral("0.1000000000000001 %"));
    }
    void valuesReadBackAsWritten() {
        QFETCH(QVariant, value);
        EntryValues values;
        values.Set(3, value, 5);
        QCOMPARE(values.Size(), 5);
        const QVariant read = values.At(3);
        QCOMPARE(read.typeId(), value.typeId());
        if (value.typeId() == QMetaType::Double) {
            QCOMPARE(std::bit_cast<quint64>(read.toDouble()), std::bit_cast<quint64>(value.toDouble()));
        } else {
            QCOMPARE(read.toString(), value.toString());
        }
        QVERIFY(!values.At(2).isValid());
        QVERIFY(!values.At(7).isValid());
    }

    void valuesOutliveResizesAndMoves() {
        EntryValues values;
        values.Set(1, QStringLiteral("IBM"), 2);
        values.Set(0, QVariant(), 2);
        values.Set(9, QVariant(), 10);
        QCOMPARE(values.Size(), 2);
        values.Set(6, 1.5, 10);
        values.Set(4, QStringLiteral("2.5 %"), 10);
        QCOMPARE(values.Size(), 10);
        EntryValues moved(std::move(values));
        QCOMPARE(values.Size(), 0);
        QCOMPARE(moved.At(1), QVariant(QStringLiteral("IBM")));
        moved.Set(1, QStringLiteral("MSFT"), 10);
        moved.Resize(5);
        QCOMPARE(moved.At(1), QVariant(QStringLiteral("MSFT")));
        QCOMPARE(moved.At(4), QVariant(QStringLiteral("2.5 %")));
        QVERIFY(!moved.At(6).isValid());
        values = std::move(moved);
        values.Resize(12);
        QCOMPARE(values.At(1), QVariant(QStringLiteral("MSFT")));
        QVERIFY(!values.At(11).isValid());
        values.Resize(0);
        QVERIFY(!values.At(1).isValid());
    }
};

PELLORY_TEST_MAIN(test_entryvalues, TestEntryValues, QCoreApplication)
#include "test_entryvalues.moc"
