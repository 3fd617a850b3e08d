#include "quoteservice/ChartMapping.h"

#include <QFile>
#include <QTest>

namespace {

const std::string Host = "chart.example:443";

std::string ReplyFile(const QString& name) {
    QFile file(QStringLiteral(CHART_REPLIES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing chart reply %s", qPrintable(name));
    return file.readAll().toStdString();
}

} // namespace

// How the live source reads the chart endpoint's replies and names its codes.
class TestChartMapping : public QObject {
    Q_OBJECT
private slots:
    void replyBecomesLineOrReason_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");

        QTest::newRow("US equity, float noise rounded")
            << "us-equity.json" << 200 << "IBM" << 200
            << R"("IBM",168.97,"6/4/2024","4:00pm",+2.12,167.00,169.87,166.30,3277498)";
        QTest::newRow("non-US equity: exchange time, chart close, day from the series")
            << "non-us-equity.json" << 200 << "BHP.AX" << 200
            << R"("BHP.AX",44.11,"6/5/2024","3:55pm",-0.45,44.40,44.52,43.97,7093842)";
        QTest::newRow("index")
            << "index.json" << 200 << "^GSPC" << 200
            << R"("^GSPC",5291.34,"6/4/2024","3:59pm",+7.94,5297.15,5299.32,5263.27,3759370000)";
        QTest::newRow("empty series: the day's figures are not to be had")
            << "empty-quote.json" << 200 << "SAP.XE" << 200
            << R"("SAP.XE",168.50,"6/5/2024","5:00pm",-1.52,N/A,N/A,N/A,N/A)";
        QTest::newRow("nulls skipped, price hint of four")
            << "nulls.json" << 200 << "xyz" << 200
            << R"("xyz",12.3456,"6/4/2024","4:00pm",-0.1544,12.4000,12.7000,12.2000,1500)";
        QTest::newRow("float noise at three decimals")
            << "float-noise.json" << 200 << "NOISE" << 200
            << R"("NOISE",0.300,"6/4/2024","8:00pm",-0.005,0.300,0.310,0.290,1000000)";
        QTest::newRow("unknown code")
            << "not-found.json" << 404 << "IBMX" << 404 << "no such code at the live source: IBMX";
        QTest::newRow("throttled")
            << "throttled.txt" << 429 << "IBM" << 503
            << "chart.example:443 is throttling quote requests (HTTP 429); try again later";
        QTest::newRow("truncated JSON") << "truncated.json" << 200 << "IBM" << 502
                                        << "chart.example:443 sent a reply for IBM that is not whole JSON";
        QTest::newRow("HTML page") << "page.html" << 200 << "IBM" << 502
                                   << "chart.example:443 sent a reply for IBM that is not whole JSON";
        QTest::newRow("HTML page with an error status")
            << "page.html" << 500 << "IBM" << 502 << "chart.example:443 answered HTTP 500 for IBM";
    }
    void replyBecomesLineOrReason() {
        QFETCH(QString, file);
        QFETCH(int, httpStatus);
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, body);
        const auto answer = MapChartReply(code.toStdString(), httpStatus, ReplyFile(file), Host);
        QCOMPARE(answer.status, status);
        QCOMPARE(QString::fromStdString(answer.body), body + "\r\n");
    }

    // Replies in the right syntax that still lack what a quote needs are refused, never filled in.
    void replyThatDoesNotFitIsRefused_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("what");
        QTest::newRow("no chart") << QByteArray(R"({"finance":{}})") << "no chart object";
        QTest::newRow("empty result") << QByteArray(R"({"chart":{"result":[],"error":null}})") << "no result";
        QTest::newRow("no price") << QByteArray(R"({"chart":{"result":[{"meta":{"previousClose":1}}]}})")
                                  << "no regularMarketPrice";
        QTest::newRow("price as text")
            << QByteArray(R"({"chart":{"result":[{"meta":{"regularMarketPrice":"1.5","previousClose":1}}]}})")
            << "no regularMarketPrice";
        QTest::newRow("no previous close")
            << QByteArray(R"({"chart":{"result":[{"meta":{"regularMarketPrice":1.5}}]}})")
            << "no previous close";
        QTest::newRow("absurd price")
            << QByteArray(R"({"chart":{"result":[{"meta":{"regularMarketPrice":1e300,"previousClose":1}}]}})")
            << "a price out of range";
    }
    void replyThatDoesNotFitIsRefused() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, what);
        const auto answer = MapChartReply("ABC", 200, reply.toStdString(), Host);
        QCOMPARE(answer.status, 502);
        QCOMPARE(QString::fromStdString(answer.body),
                 "chart.example:443 sent a chart reply for ABC that does not fit: " + what + "\r\n");
    }

    void errorObjectOtherThanNotFoundNamesTheHost() {
        const auto answer = MapChartReply(
            "ABC", 200,
            R"({"chart":{"result":null,"error":{"code":"Bad Request","description":"bad\nrange"}}})", Host);
        QCOMPARE(answer.status, 502);
        QCOMPARE(QString::fromStdString(answer.body), "chart.example:443 refused the quote for ABC: bad\r\n");
    }

    void catalogueSuffixesAreTranslated_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("asked");
        QTest::newRow("Vienna") << "VOE.VA"
                                << "VOE.VI";
        QTest::newRow("India NSE") << "INFY.NA"
                                   << "INFY.NS";
        QTest::newRow("Dusseldorf") << "BMW.D"
                                    << "BMW.DU";
        QTest::newRow("Hamburg") << "BMW.H"
                                 << "BMW.HM";
        QTest::newRow("Swiss") << "NESN.S"
                               << "NESN.SW";
        QTest::newRow("Madrid") << "SAN.MA"
                                << "SAN.MC";
        QTest::newRow("Amsterdam") << "ASML.As"
                                   << "ASML.AS";
        QTest::newRow("OTC bulletin board") << "ABCD.OB"
                                            << "ABCD";
        QTest::newRow("pink sheets") << "ABCD.PK"
                                     << "ABCD";
        QTest::newRow("unchanged suffix") << "BHP.AX"
                                          << "BHP.AX";
        QTest::newRow("no suffix") << "IBM"
                                   << "IBM";
        QTest::newRow("only the last suffix") << "A.S.X"
                                              << "A.S.X";
        QTest::newRow("a dot alone is no suffix") << ".S"
                                                  << ".S";
    }
    void catalogueSuffixesAreTranslated() {
        QFETCH(QString, code);
        QFETCH(QString, asked);
        QCOMPARE(QString::fromStdString(ChartSymbol(code.toStdString())), asked);
    }

    void requestAddressEncodesTheCode() {
        QCOMPARE(QString::fromStdString(ChartRequestUrl("http://h/chart/", "^GSPC")),
                 "http://h/chart/%5EGSPC?range=1d&interval=1d");
        QCOMPARE(QString::fromStdString(ChartRequestUrl("http://h/chart/", "A B&C/D.VA")),
                 "http://h/chart/A%20B%26C%2FD.VI?range=1d&interval=1d");
    }

    void codesThatWouldBreakTheLineAreNotAsked() {
        for (const char* code : {"", "A,B", "A\"B", "A\rB", "A\nB"})
            QVERIFY2(!IsAskableCode(code), code);
        QVERIFY(IsAskableCode("^GSPC"));
        QVERIFY(IsAskableCode("BRK-B"));
    }
};

QTEST_GUILESS_MAIN(TestChartMapping)
#include "test_chartmapping.moc"
