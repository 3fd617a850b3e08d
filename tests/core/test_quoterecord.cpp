/*
 * Checks how one comma-separated quote reply is turned into a record of figures, a symbol and a
 * trade time. Each test hands a reply text to the parser and compares the resulting fields. A
 * reply that is too short, or no quote at all, yields zeros instead of an error, so a separate bit
 * mask has to tell a missing figure from a real 0. The trade time is put together from two text
 * fields and is invalid if either can't be read.
 */
#include "core/QuoteRecord.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

// The field order behind these tests is symbol, last, date, time, change, open, high, low, volume,
// counted from 0 to 8.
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
        // The symbol keeps its quotes as part of the text, and a plus sign before the change is
        // accepted.
        QTest::newRow("worked example")
            << worked << 12.2 << 12.4 << 12.15 << 12.34 << 812.0 << 0.12 << "\"XYZ.AX\"";
        QTest::newRow("empty") << "" << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
        QTest::newRow("six fields") << "A,1,2,3,4,5" << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
        // A short reply is read in part: High appears with seven fields, Low and Open only with
        // eight, and the rest only with nine. Open stays 0 here although its field, the 5, is
        // present.
        QTest::newRow("seven fields: High")
            << "A,1,2,3,4,5,6" << 0.0 << 6.0 << 0.0 << 0.0 << 0.0 << 0.0 << "";
        QTest::newRow("eight fields: High, Low, Open")
            << "A,1,2,3,4,5,6,7" << 5.0 << 6.0 << 7.0 << 0.0 << 0.0 << 0.0 << "";
        // Each number equals its own field index, so the expected values show directly where a
        // figure is read from: open 5, high 6, low 7, last 1, volume 8, change 4.
        QTest::newRow("nine fields") << "A,1,2,3,4,5,6,7,8" << 5.0 << 6.0 << 7.0 << 1.0 << 8.0 << 4.0 << "A";
        QTest::newRow("ten fields: the tenth unread") << "A,1,2,3,4,5,6,7,8,9\n"
                                                      << 5.0 << 6.0 << 7.0 << 1.0 << 8.0 << 4.0 << "A";
        QTest::newRow("N/A gives 0") << "B,N/A,x,y,N/A,N/A,N/A,N/A,N/A" << 0.0 << 0.0 << 0.0 << 0.0 << 0.0
                                     << 0.0 << "B";
        // Signs and exponents are read in the figures, so 1e2 gives 100, and a negative price is
        // kept.
        QTest::newRow("signs") << "C,10,x,y,-0.05,+0.12,1e2,-1,7" << 0.12 << 100.0 << -1.0 << 10.0 << 7.0
                               << -0.05 << "C";
        // Spaces and quotes around the symbol stay. The empty date and time don't shift the fields
        // after them.
        QTest::newRow("symbol kept untrimmed")
            << " \"D\" ,1,,,2,3,4,5,6" << 3.0 << 4.0 << 5.0 << 1.0 << 6.0 << 2.0 << " \"D\" ";
        // The page has no comma, so it is a single field and falls under the too-short case.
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

    // "N/A" or nothing is no figure: it reads 0 as ever, and is named missing so no one shows that 0.
    void figuresNotGivenAreNamed_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<uint>("missing");
        QTest::newRow("all given") << "A,1,\"6/5/2006\",\"4:10pm\",+0.1,1,2,0.5,10\r\n" << 0u;
        // The mask is cast to uint because the column was declared with that type and QFETCH needs
        // an exact match. Last and change are given, so their bits stay clear.
        QTest::newRow("weekend: no day figures") << "A,1,x,y,+0.1,N/A,N/A,N/A,N/A\r\n"
                                                 << uint(QuoteRecord::OpenField | QuoteRecord::HighField |
                                                         QuoteRecord::LowField | QuoteRecord::VolumeField);
        // Four spellings of "not given" stand in a row: an empty change, a quoted N/A as open, a
        // blank as high and a lower-case n/a as low.
        QTest::newRow("empty, blank, quoted, lower case")
            << "A,1,x,y,,\"N/A\", ,n/a,5"
            << uint(QuoteRecord::ChangeField | QuoteRecord::OpenField | QuoteRecord::HighField |
                    QuoteRecord::LowField);
        // A dash as the change and abc as the open set no bit, so the mask can't be used to find
        // unreadable figures.
        QTest::newRow("text that is not N/A reads 0 and counts as given") << "A,1,x,y,-,abc,2,1,5" << 0u;
        QTest::newRow("no last") << "A,N/A,x,y,1,1,1,1,1" << uint(QuoteRecord::LastField);
    }
    void figuresNotGivenAreNamed() {
        QFETCH(QString, reply);
        QFETCH(uint, missing);
        const QuoteRecord record = ParseQuoteReply(reply);
        QCOMPARE(record.Missing, missing);
        // ChangeMissing must agree with the change bit alone, whichever other bits are set.
        QCOMPARE(record.ChangeMissing(), (missing & QuoteRecord::ChangeField) != 0);
    }

    // Fields 2 and 3: the exchange's clock at the last trade, read as it stands.
    void timeOfLastTrade_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("trade");
        // Dates are month/day/year and may come with or without quotes. The expected values use
        // UTC merely to hold the clock reading, since UTC has no hours that are skipped.
        QTest::newRow("afternoon") << "\"9/25/2026\""
                                   << "\"4:00pm\"" << QDateTime(QDate(2026, 9, 25), QTime(16, 0), Qt::UTC);
        QTest::newRow("noon and midnight")
            << "6/4/2024"
            << "12:05pm" << QDateTime(QDate(2024, 6, 4), QTime(12, 5), Qt::UTC);
        // On a 12-hour clock 12:05am is 0:05, while 12:05pm stays 12:05; adding 12 for each pm
        // would go wrong at noon.
        QTest::newRow("just after midnight")
            << "6/4/2024"
            << "12:05am" << QDateTime(QDate(2024, 6, 4), QTime(0, 5), Qt::UTC);
        // 2:30 on the night the clocks go forward in many zones: the exchange's clock read it, so it stands.
        QTest::newRow("a time some zones skip")
            << "3/31/2024"
            << "2:30am" << QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC);
        QTest::newRow("N/A") << "\"N/A\""
                             << "\"N/A\"" << QDateTime();
        QTest::newRow("no such day") << "2/30/2024"
                                     << "4:00pm" << QDateTime();
        // The hour must fit a 12-hour clock and needs am or pm, so both 13:00pm and 16:00 give an
        // invalid time.
        QTest::newRow("13 o'clock") << "6/4/2024"
                                    << "13:00pm" << QDateTime();
        QTest::newRow("24-hour clock") << "6/4/2024"
                                       << "16:00" << QDateTime();
    }
    void timeOfLastTrade() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QDateTime, trade);
        // The date and time go into fields 2 and 3 of a full nine-field reply, so a bad result
        // can't come from a short one.
        const QuoteRecord record = ParseQuoteReply("A,1," + date + "," + time + ",0,1,1,1,1");
        QCOMPARE(record.LastTrade, trade);
        QCOMPARE(record.LastTrade.isValid(), trade.isValid());
    }
};

PELLORY_TEST_MAIN(test_quoterecord, TestQuoteRecord, QCoreApplication)
#include "test_quoterecord.moc"
