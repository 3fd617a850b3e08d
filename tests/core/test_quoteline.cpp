#include "core/QuoteLine.h"
#include "core/QuoteProtocol.h"
#include "core/QuoteRecord.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

Q_DECLARE_METATYPE(QuoteLineFigures)

namespace {

QDateTime TradeAt(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

QuoteLineFigures AllFiguresGiven() {
    QuoteLineFigures figures;
    figures.code = "XYZ.AX";
    figures.last = LineFigure{1234, 2};
    figures.change = LineFigure{12, 2};
    figures.open = LineFigure{1220, 2};
    figures.high = LineFigure{1240, 2};
    figures.low = LineFigure{1215, 2};
    figures.volume = 812;
    figures.lastTrade = TradeAt(2006, 6, 5, 16, 10);
    return figures;
}

double FigureValue(const std::optional<LineFigure>& figure) {
    return figure ? double(figure->units) / std::pow(10.0, figure->decimals) : 0;
}

} // namespace

// The service writes the quote line and the window reads it: what one writes, the other reads back. A code
// never holds a quote mark, comma or line break (the service refuses such a code before it writes a line).
class TestQuoteLine : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QuoteLineFigures>("figures");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<uint>("missing");

        QTest::newRow("all given") << AllFiguresGiven()
                                   << QByteArray("\"XYZ.AX\",12.34,\"6/5/2006\",\"4:10pm\",+0.12,12.20,12.40,"
                                                 "12.15,812\r\n")
                                   << 0u;
        auto fallen = AllFiguresGiven();
        fallen.change = LineFigure{-5, 2};
        QTest::newRow("a fall") << fallen
                                << QByteArray("\"XYZ.AX\",12.34,\"6/5/2006\",\"4:10pm\",-0.05,12.20,12.40,"
                                              "12.15,812\r\n")
                                << 0u;
        auto unchanged = AllFiguresGiven();
        unchanged.change = LineFigure{0, 2};
        QTest::newRow("no change is a figure") << unchanged
                                               << QByteArray("\"XYZ.AX\",12.34,\"6/5/2006\",\"4:10pm\",+0.00,"
                                                             "12.20,12.40,12.15,812\r\n")
                                               << 0u;
        QuoteLineFigures coin;
        coin.code = "COIN-USD";
        coin.last = LineFigure{1234, 8};
        coin.change = LineFigure{-1, 8};
        coin.open = LineFigure{1235, 8};
        coin.high = LineFigure{123456789012, 8};
        coin.low = LineFigure{1, 8};
        coin.volume = 999'999'999'999'999;
        coin.lastTrade = TradeAt(2026, 12, 31, 0, 5);
        QTest::newRow("eight decimals, after midnight")
            << coin
            << QByteArray("\"COIN-USD\",0.00001234,\"12/31/2026\",\"12:05am\",-0.00000001,0.00001235,"
                          "1234.56789012,0.00000001,999999999999999\r\n")
            << 0u;
        QuoteLineFigures index;
        index.code = "^GSPC";
        index.last = LineFigure{5432, 0};
        index.change = LineFigure{7, 0};
        index.open = LineFigure{5425, 0};
        index.high = LineFigure{5440, 0};
        index.low = LineFigure{5420, 0};
        index.volume = 0;
        index.lastTrade = TradeAt(2024, 1, 2, 12, 0);
        QTest::newRow("whole numbers, at noon")
            << index << QByteArray("\"^GSPC\",5432,\"1/2/2024\",\"12:00pm\",+7,5425,5440,5420,0\r\n") << 0u;
        QuoteLineFigures weekend;
        weekend.code = "AT&T";
        weekend.last = LineFigure{1750, 2};
        weekend.change = LineFigure{0, 2};
        QTest::newRow("no day figures, no trade time, an & in the code")
            << weekend << QByteArray("\"AT&T\",17.50,\"N/A\",\"N/A\",+0.00,N/A,N/A,N/A,N/A\r\n")
            << uint(QuoteRecord::OpenField | QuoteRecord::HighField | QuoteRecord::LowField |
                    QuoteRecord::VolumeField);
        QuoteLineFigures nothing;
        nothing.code = "GONE";
        QTest::newRow("no figure at all")
            << nothing << QByteArray("\"GONE\",N/A,\"N/A\",\"N/A\",N/A,N/A,N/A,N/A,N/A\r\n")
            << uint(QuoteRecord::OpenField | QuoteRecord::HighField | QuoteRecord::LowField |
                    QuoteRecord::LastField | QuoteRecord::VolumeField | QuoteRecord::ChangeField);
    }
    void roundTrip() {
        QFETCH(QuoteLineFigures, figures);
        QFETCH(QByteArray, line);
        QFETCH(uint, missing);
        const std::string written = QuoteLine(figures);
        QCOMPARE(QByteArray::fromStdString(written), line);

        const QuoteRecord record = ParseQuoteReply(QString::fromStdString(written));
        QCOMPARE(record.Symbol, QString::fromStdString("\"" + figures.code + "\""));
        QCOMPARE(record.Last, FigureValue(figures.last));
        QCOMPARE(record.Change, FigureValue(figures.change));
        QCOMPARE(record.Open, FigureValue(figures.open));
        QCOMPARE(record.High, FigureValue(figures.high));
        QCOMPARE(record.Low, FigureValue(figures.low));
        QCOMPARE(record.Volume, double(figures.volume.value_or(0)));
        QCOMPARE(record.Missing, missing);
        QCOMPARE(record.LastTrade, figures.lastTrade);
    }

    // Quote hosts other than this program's own service answer this target; it is part of the protocol.
    void theRequestTarget() {
        QCOMPARE(QuoteProtocol::TargetBeforeCode, "/download/quotes.csv?format=sl&ext=.csv&symbols=");
        QCOMPARE(QuoteProtocol::Path, "/download/quotes.csv");
    }
};

PELLORY_TEST_MAIN(test_quoteline, TestQuoteLine, QCoreApplication)
#include "test_quoteline.moc"
