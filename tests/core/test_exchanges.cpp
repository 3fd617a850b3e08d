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
        // Names and suffixes are separate arrays that share the table's index, so one row out of
        // step would pair a name with another exchange's suffix.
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
        // The table's own spelling comes back unchanged, a lower-case s included.
        QTest::newRow("Amsterdam, case kept") << 36 << ".As";
        QTest::newRow("Taiwan OTC, three letters") << 46 << ".TWO";
        QTest::newRow("London") << 49 << ".L";
        // Index 50 is one past the last exchange, yet it is accepted and gives an empty suffix; 51
        // is the first index above the range that throws.
        QTest::newRow("the empty piece after the last") << 50 << "";
    }
    void suffix() {
        QFETCH(int, index);
        QFETCH(QString, suffix);
        QCOMPARE(ExchangeSuffix(index), suffix);
    }

    void everyQualifyingSuffixIsAFullStopAndUpToThreeLetters() {
        static const QRegularExpression shape(QStringLiteral("^\\.[A-Za-z]{1,3}$"));
        for (int index = 3; index < 50; ++index) {
            QVERIFY2(shape.match(ExchangeSuffix(index)).hasMatch(), qPrintable(ExchangeSuffix(index)));
        }
    }

    // Where a code as the endpoint writes it goes in the list: a suffix of the table names its exchange, one
    // of today's suffixes read backwards names the exchange it replaced, a US code's market word names its
    // exchange, and any other suffix has none.
    void listedCodeOfASymbol_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("market");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("exchange");
        // With no dot in the symbol the market word decides; NMS, NGM and NCM all lead to index 1.
        QTest::newRow("NASDAQ, NMS") << "AAPL"
                                     << "NMS"
                                     << "AAPL" << 1;
        QTest::newRow("NASDAQ, NGM") << "ABCD"
                                     << "NGM"
                                     << "ABCD" << 1;
        QTest::newRow("NASDAQ, NCM") << "ABCD"
                                     << "NCM"
                                     << "ABCD" << 1;
        QTest::newRow("NYSE") << "IBM"
                              << "NYQ"
                              << "IBM" << 2;
        QTest::newRow("American") << "IMO"
                                  << "ASE"
                                  << "IMO" << 0;
        QTest::newRow("Pink Sheets") << "NSRGY"
                                     << "PNK"
                                     << "NSRGY" << 4;
        QTest::newRow("OTCQB") << "ABCD"
                               << "OQB"
                               << "ABCD" << 3;
        QTest::newRow("OTCQX") << "ABCD"
                               << "OQX"
                               << "ABCD" << 3;
        // A market word without an exchange of its own falls back to index 1, as does an empty
        // one.
        QTest::newRow("another US market") << "SPY"
                                           << "PCX"
                                           << "SPY" << 1;
        QTest::newRow("a currency pair") << "EURUSD=X"
                                         << "CCY"
                                         << "EURUSD=X" << 1;
        QTest::newRow("a future") << "CL=F"
                                  << "NYM"
                                  << "CL=F" << 1;
        QTest::newRow("an index") << "^GSPC"
                                  << "SNP"
                                  << "^GSPC" << 1;
        QTest::newRow("no market at all") << "ABC"
                                          << ""
                                          << "ABC" << 1;
        QTest::newRow("a suffix of the table") << "BHP.AX"
                                               << "ASX"
                                               << "BHP" << 7;
        // The split is at the last dot: A.B.L becomes the code A.B and the suffix .L, which is
        // index 49.
        QTest::newRow("the last dot counts") << "A.B.L"
                                             << "LSE"
                                             << "A.B" << 49;
        // The suffix is gone from the listed code, so the index alone has to bring .VI back
        // through TodaysSuffix.
        QTest::newRow("today's Vienna") << "AAPL.VI"
                                        << "VIE"
                                        << "AAPL" << 6;
        QTest::newRow("today's India") << "TCS.NS"
                                       << "NSI"
                                       << "TCS" << 27;
        QTest::newRow("today's Amsterdam") << "ASML.AS"
                                           << "AMS"
                                           << "ASML" << 36;
        // Both .AS and .As lead to index 36, though suffixes are not matched without regard to
        // case in general: .ob is refused further down.
        QTest::newRow("Amsterdam as the table spells it") << "ASML.As"
                                                          << "AMS"
                                                          << "ASML" << 36;
        // The table's own suffixes take precedence over today's, which settles .MC on index 42.
        QTest::newRow("the table's own .MC wins over today's Madrid") << "SAN.MC"
                                                                      << "MCE"
                                                                      << "SAN" << 42;
        QTest::newRow("today's Swiss") << "NOVN.SW"
                                       << "EBS"
                                       << "NOVN" << 45;
        // Splitting here would leave an empty code, so the whole text is the code and the empty
        // market word gives index 1.
        QTest::newRow("a dot first is no suffix") << ".X"
                                                  << ""
                                                  << ".X" << 1;
    }
    // Checks the split, then puts the symbol together again. ABCD from OQB is listed under index
    // 3, whose table suffix is .OB, and must still come back as ABCD, so TodaysSuffix has to give
    // nothing for .OB. ASML.As comes back as ASML.AS, which is why the expected symbol has its
    // suffix respelled.
    void listedCodeOfASymbol() {
        QFETCH(QString, symbol);
        QFETCH(QString, market);
        QFETCH(QString, code);
        QFETCH(int, exchange);
        const auto listed = ListedCodeOf(symbol, market);
        // The result may be empty and is dereferenced below, so the row has to stop here in that
        // case.
        QVERIFY(listed);
        QCOMPARE(listed->code, code);
        QCOMPARE(listed->exchange, exchange);
        // The list's code asks the endpoint for the symbol it came from.
        QCOMPARE(listed->code + TodaysSuffix(Exchanges[std::size_t(exchange)].suffix).toString(),
                 symbol.replace(".As", ".AS"));
    }

    void aSuffixOnNoExchangeIsNotListed() {
        // Besides unknown suffixes these cover a dot with nothing after it, a known suffix with
        // more behind it (.OB2) and one in the wrong case (.ob). The market word NMS, enough for a
        // symbol without a dot, does not rescue them.
        for (const char* symbol : {"7203.T", "AAPL.NE", "ABC.", "ABC.OB2", "ABC.ob"}) {
            QVERIFY2(!ListedCodeOf(QString::fromLatin1(symbol), u"NMS"), symbol);
        }
    }

    void anIndexOutsideTheSuffixesThrows_data() {
        QTest::addColumn<int>("index");
        // The accepted range is 0 to 50, and these are the nearest indexes on either side.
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
