#include "core/QuoteRecord.h"

#include <QTest>

class TestQuoteRecord : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<double>("open");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("symbol");
        const QString worked = "\"XYZ.AX\",12.34,\"6/5/2006\",\"4:10pm\",+0.12,12.20,12.40,12.15,812\r\n";
        QTest::newRow("worked example")
            << worked << 12.2 << 12.4 << 12.15 << 12.34 << 812.0 << 0.12 << "\"XYZ.AX\"";
        QTest::newRow("empty") << "" << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
        QTest::newRow("six fields") << "A,1,2,3,4,5" << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
        QTest::newRow("seven fields: High")
            << "A,1,2,3,4,5,6" << 0.0 << 6.0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
        QTest::newRow("eight fields: High, Low, Open")
            << "A,1,2,3,4,5,6,7" << 5.0 << 6.0 << 7.0 << 0.0 << 0.0 << 0.0 << "";
        QTest::newRow("nine fields") << "A,1,2,3,4,5,6,7,8" << 5.0 << 6.0 << 7.0 << 1.0 << 8.0 << 4.0 << "A";
        QTest::newRow("ten fields: the tenth unread") << "A,1,2,3,4,5,6,7,8,9\n"
                                                      << 5.0 << 6.0 << 7.0 << 1.0 << 8.0 << 4.0 << "A";
        QTest::newRow("N/A gives 0") << "B,N/A,x,y,N/A,N/A,N/A,N/A,N/A" << 0.0 << 0.0 << 0.0 << 0.0 << 0.0
                                     << 0.0 << "B";
        QTest::newRow("signs") << "C,10,x,y,-0.05,+0.12,1e2,-1,7" << 0.12 << 100.0 << -1.0 << 10.0 << 7.0
                               << -0.05 << "C";
        QTest::newRow("symbol kept untrimmed")
            << " \"D\" ,1,,,2,3,4,5,6" << 3.0 << 4.0 << 5.0 << 1.0 << 6.0 << 2.0 << " \"D\" ";
        QTest::newRow("an error page")
            << "<html><body>Not found</body></html>" << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
    }
    void parse() {
        QFETCH(QString, reply);
        const QuoteRecord record = ParseQuoteReply(reply);
        QTEST(record.Open, "open");
        QTEST(record.High, "high");
        QTEST(record.Low, "low");
        QTEST(record.Last, "last");
        QTEST(record.Volume, "volume");
        QTEST(record.Change, "change");
        QTEST(record.Symbol, "symbol");
    }
};

QTEST_GUILESS_MAIN(TestQuoteRecord)
#include "test_quoterecord.moc"
