#include "common/Errors.h"
#include "watchlist/ExchangeCatalogue.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QTest>

class TestExchangeCatalogue : public QObject {
    Q_OBJECT
private slots:
    void fillListsTheFiftyExchangesInOrderWithNothingSelected() {
        QComboBox box;
        ExchangeCatalogue().Fill(box);
        QCOMPARE(box.count(), 50);
        QCOMPARE(box.itemText(0), "American Stock Exchange (ASE)");
        QCOMPARE(box.itemText(7), "Australian Stock Exchange (ASX)");
        QCOMPARE(box.itemText(36), "Amsterdam Stock Exchange (AEX)");
        QCOMPARE(box.itemText(45), "Swiss Exchange(SWX)");
        QCOMPARE(box.itemText(49), "London Stock Exchange (LSE)");
        QCOMPARE(box.currentIndex(), -1);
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
        QCOMPARE(ExchangeCatalogue().Suffix(index), suffix);
    }

    void everyQualifyingSuffixIsAFullStopAndUpToThreeLetters() {
        const ExchangeCatalogue catalogue;
        static const QRegularExpression shape(QStringLiteral("^\\.[A-Za-z]{1,3}$"));
        for (int index = 3; index < 50; ++index)
            QVERIFY2(shape.match(catalogue.Suffix(index)).hasMatch(), qPrintable(catalogue.Suffix(index)));
    }

    void anIndexOutsideTheSuffixesThrows_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("no selection") << -1;
        QTest::newRow("past the end") << 51;
    }
    void anIndexOutsideTheSuffixesThrows() {
        QFETCH(int, index);
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError, ExchangeCatalogue().Suffix(index));
    }
};

QTEST_MAIN(TestExchangeCatalogue)
#include "test_exchangecatalogue.moc"
