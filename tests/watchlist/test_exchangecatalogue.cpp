/*
 * Pins the exchange list that Fill puts into a combo box, at both ends and a few places between,
 * and a suffix looked up by index. Index 7 is checked in both tests, which ties the list's order
 * to the suffix table.
 */
#include "common/Errors.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/ExchangeCatalogue.h"

#include <QApplication>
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
        // QComboBox selects the first item by itself when an empty box is filled, so Fill has to
        // leave the selection cleared.
        QCOMPARE(box.currentIndex(), -1);
    }

    void aSuffixComesFromTheCoreTable() {
        QCOMPARE(ExchangeCatalogue().Suffix(7), ".AX");
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError, ExchangeCatalogue().Suffix(-1));
    }
};

PELLORY_TEST_MAIN(test_exchangecatalogue, TestExchangeCatalogue, QApplication)
#include "test_exchangecatalogue.moc"
