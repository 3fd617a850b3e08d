#include "common/Errors.h"
#include "core/Exchanges.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

class TestExchanges : public QObject {
    Q_OBJECT
private slots:
    void theColumnsFollowTheTable() {
        QCOMPARE(ExchangeNames.size(), 50u);
        QCOMPARE(ExchangeNames[0], u"American Stock Exchange (ASE)");
        QCOMPARE(ExchangeNames[49], u"London Stock Exchange (LSE)");
        QCOMPARE(ExchangeSuffixes[49], u".L");
        for (std::size_t index = 0; index < Exchanges.size(); ++index) {
            QCOMPARE(ExchangeNames[index], Exchanges[index].name);
            QCOMPARE(ExchangeSuffixes[index], Exchanges[index].suffix);
        }
    }

    void suffix_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("American") << 0 << "";
        QTest::newRow("NASDAQ") << 1 << "";
        QTest::newRow("NYSE") << 2 << "";
        QTest::newRow("OTC") << 3 << ".OB";
        QTest::newRow("Australian") << 7 << ".AX";
        QTest::newRow("TSX Venture, one letter") << 10 << ".V";
        QTest::newRow("Amsterdam, case kept") << 36 << ".As";
        QTest::newRow("Taiwan OTC, three letters") << 46 << ".TWO";
        QTest::newRow("London") << 49 << ".L";
        QTest::newRow("the empty piece after the last") << 50 << "";
    }
    void suffix() {
        QFETCH(int, index);
        QFETCH(QString, suffix);
        QCOMPARE(ExchangeSuffix(index), suffix);
    }

    void everyQualifyingSuffixIsAFullStopAndUpToThreeLetters() {
        static const QRegularExpression shape(QStringLiteral("^\\.[A-Za-z]{1,3}$"));
        for (int index = 3; index < 50; ++index)
            QVERIFY2(shape.match(ExchangeSuffix(index)).hasMatch(), qPrintable(ExchangeSuffix(index)));
    }

    void anIndexOutsideTheSuffixesThrows_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("no selection") << -1;
        QTest::newRow("past the end") << 51;
    }
    void anIndexOutsideTheSuffixesThrows() {
        QFETCH(int, index);
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError, ExchangeSuffix(index));
    }
};

PELLORY_TEST_MAIN(test_exchanges, TestExchanges, QCoreApplication)
#include "test_exchanges.moc"
