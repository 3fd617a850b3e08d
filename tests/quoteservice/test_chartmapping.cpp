#include "quoteservice/ChartMapping.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The expected error texts spell this name out, so a change here has to be repeated in the rows.
const std::string Host = "chart.example:443";

std::string ReplyFile(const QString& name) {
    QFile file(QStringLiteral(CHART_REPLIES "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing chart reply %s", qPrintable(name));
    }
    return file.readAll().toStdString();
}

} // namespace

// How the live source reads the chart endpoint's replies and names its codes.
class TestChartMapping : public QObject {
    Q_OBJECT
private slots:
    // httpStatus is what the source answered, status what the mapping must return for it. Values
    // in a row are matched to columns by position, and QFETCH finds them by name and type, so the
    // three places must change together.
    void replyBecomesLineOrReason_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");

        // The fields are code, last price, date and time of the trade, change, open, high, low and
        // volume. A last price of 168.97 with +2.12 means a previous close of 166.85.
        QTest::newRow("US equity, float noise rounded")
            << "us-equity.json" << 200 << "IBM" << 200
            << R"("IBM",168.97,"6/4/2024","4:00pm",+2.12,167.00,169.87,166.30,3277498)";
        QTest::newRow("non-US equity: exchange time, chart close, day from the series")
            << "non-us-equity.json" << 200 << "BHP.AX" << 200
            << R"("BHP.AX",44.11,"6/5/2024","3:55pm",-0.45,44.40,44.52,43.97,7093842)";
        QTest::newRow("index")
            << "index.json" << 200 << "^GSPC" << 200
            << R"("^GSPC",5291.34,"6/4/2024","3:59pm",+7.94,5297.15,5299.32,5263.27,3759370000)";
        // Price and change don't depend on the series, so they stay while open, high, low and
        // volume become N/A. The reply still counts as a success.
        QTest::newRow("empty series: the day's figures are not to be had")
            << "empty-quote.json" << 200 << "SAP.XE" << 200
            << R"("SAP.XE",168.50,"6/5/2024","5:00pm",-1.52,N/A,N/A,N/A,N/A)";
        // The code comes back in the case it was asked in. The four decimals apply to the change
        // as well as to the prices: 12.3456 less 12.5000 gives -0.1544.
        QTest::newRow("nulls skipped, price hint of four")
            << "nulls.json" << 200 << "xyz" << 200
            << R"("xyz",12.3456,"6/4/2024","4:00pm",-0.1544,12.4000,12.7000,12.2000,1500)";
        QTest::newRow("float noise at three decimals")
            << "float-noise.json" << 200 << "NOISE" << 200
            << R"("NOISE",0.300,"6/4/2024","8:00pm",-0.005,0.300,0.310,0.290,1000000)";
        // With two decimals this change would read as zero. A volume of 0 is printed as a number,
        // not as N/A.
        QTest::newRow("currency pair: four decimals, a change below a hundredth")
            << "currency-pair.json" << 200 << "EURUSD=X" << 200
            << R"("EURUSD=X",1.0436,"9/25/2024","4:00pm",-0.0012,1.0447,1.0462,1.0421,0)";
        QTest::newRow("yield index in three decimals")
            << "yield-index.json" << 200 << "^TNX" << 200
            << R"("^TNX",4.2750,"6/4/2024","3:00pm",-0.1230,4.3920,4.3100,4.2620,0)";
        // The last price of 5.2450 appears again as the day's high, so the line never shows a last
        // price outside its own range.
        QTest::newRow("day high below the last price: the last widens it")
            << "high-below-last.json" << 200 << "^IRX" << 200
            << R"("^IRX",5.2450,"6/4/2024","2:58pm",+0.0100,5.2350,5.2450,5.2300,0)";
        QTest::newRow("penny share")
            << "penny-share.json" << 200 << "XYZ.AX" << 200
            << R"("XYZ.AX",0.0345,"6/5/2024","4:10pm",+0.0015,0.0335,0.0360,0.0330,1234567)";
        // The trade is from Friday, 7 June. Its price, time and change are kept, but no day's
        // figures are made up for it.
        QTest::newRow("weekend: no bars, no day figures, next session named")
            << "weekend.json" << 200 << "IBM" << 200
            << R"("IBM",170.01,"6/7/2024","4:00pm",+0.99,N/A,N/A,N/A,N/A)";
        QTest::newRow("intraday: yesterday's bar and a null bar left out")
            << "intraday.json" << 200 << "XYZ" << 200
            << R"("XYZ",102.80,"6/4/2024","9:44am",+2.80,101.00,103.00,100.20,1700)";
        // Britain left summer time on 27 October 2024, two days after this trade. The offset has
        // to be the one in force at the trade; the winter offset would give 3:30pm.
        QTest::newRow("trade before the clocks went back, in the exchange's time")
            << "before-summer-time-change.json" << 200 << "VOD.L" << 200
            << R"("VOD.L",70.52,"10/25/2024","4:30pm",-0.38,70.80,71.10,70.20,45678901)";
        // A well-formed reply with HTTP 200 can still end as 404. From 25 September to 16 October
        // is 21 days, beyond the limit of 10 that the text names.
        QTest::newRow("last trade three weeks before the session")
            << "halted.json" << 200 << "HALT" << 404
            << "No trade since 25 Sep 2024 (halted, suspended or delisted). Details: chart.example:443 last "
               "traded HALT at 2024-09-25T16:00:00-04:00, more than 10 days before its session of 2024-10-16";
        QTest::newRow("unknown code")
            << "not-found.json" << 404 << "IBMX" << 404
            << "Yahoo Finance does not know IBMX (it may be delisted, or its exchange "
               "is not served). Details: no such code at the live source: IBMX";
        // The source's 429 is passed on as 503, with wording that asks the user to wait.
        QTest::newRow("throttled")
            << "throttled.txt" << 429 << "IBM" << 503
            << "Yahoo Finance is limiting requests; try again in a minute. Details: "
               "chart.example:443 is throttling quote requests (HTTP 429); try again later";
        QTest::newRow("truncated JSON")
            << "truncated.json" << 200 << "IBM" << 502
            << "Yahoo Finance sent no price for IBM. Details: chart.example:443 sent "
               "a reply for IBM that is not whole JSON";
        QTest::newRow("HTML page")
            << "page.html" << 200 << "IBM" << 502
            << "Yahoo Finance sent no price for IBM. Details: chart.example:443 sent a "
               "reply for IBM that is not whole JSON";
        // The same page as in the row above, but the error status now decides the text, and the
        // complaint about JSON gives way to the HTTP code.
        QTest::newRow("HTML page with an error status")
            << "page.html" << 500 << "IBM" << 502
            << "Yahoo Finance sent no price for IBM. Details: chart.example:443 answered HTTP 500 for IBM";
    }
    void replyBecomesLineOrReason() {
        QFETCH(QString, file);
        QFETCH(int, httpStatus);
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, body);
        const auto answer = MapChartReply(code.toStdString(), httpStatus, ReplyFile(file), Host);
        QCOMPARE(answer.status, status);
        // The rows leave out the line ending, so this also checks that quote lines and error texts
        // alike end in exactly one CRLF.
        QCOMPARE(QString::fromStdString(answer.body), body + "\r\n");
    }

    // Replies in the right syntax that still lack what a quote needs are refused, never filled in.
    void replyThatDoesNotFitIsRefused_data() {
        // The second column is only the end of the message, the part that says what was lacking.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("what");
        QTest::newRow("no chart") << QByteArray(R"({"finance":{}})") << "no chart object";
        QTest::newRow("empty result") << QByteArray(R"({"chart":{"result":[],"error":null}})") << "no result";
        QTest::newRow("no price") << QByteArray(R"({"chart":{"result":[{"meta":{"previousClose":1}}]}})")
                                  << "no regularMarketPrice";
        // A number inside quotes is treated as absent and not converted.
        QTest::newRow("price as text")
            << QByteArray(R"({"chart":{"result":[{"meta":{"regularMarketPrice":"1.5","previousClose":1}}]}})")
            << "no regularMarketPrice";
        QTest::newRow("no previous close")
            << QByteArray(R"({"chart":{"result":[{"meta":{"regularMarketPrice":1.5}}]}})")
            << "no previous close";
        // 1e300 is a valid JSON number, so it passes the type check and has to be caught by its
        // size.
        QTest::newRow("absurd price")
            << QByteArray(R"({"chart":{"result":[{"meta":{"regularMarketPrice":1e300,"previousClose":1}}]}})")
            << "a price out of range";
    }
    void replyThatDoesNotFitIsRefused() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, what);
        // HTTP 200 is the same for all rows, so the refusal can come only from the content.
        const auto answer = MapChartReply("ABC", 200, reply.toStdString(), Host);
        QCOMPARE(answer.status, 502);
        QCOMPARE(QString::fromStdString(answer.body),
                 "Yahoo Finance sent no price for ABC. Details: chart.example:443 "
                 "sent a chart reply for ABC that does not fit: " +
                     what + "\r\n");
    }

    // Where the exchange's clock and the day's figures come from when the reply leaves something out.
    void dayFiguresAndClock_data() {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QByteArray>("bars");
        QTest::addColumn<QString>("line");
        // 2024-06-04 20:00 UTC; 2024-06-04 13:30 and 2024-06-03 13:30 UTC.
        const QByteArray bars =
            R"("timestamp":[1717421400,1717507800],"indicators":{"quote":[{"open":[1,5],"high":[9,6],"low":[0.5,4.5],"volume":[7,3]}]})";
        QTest::newRow("a zone this system does not know: the offset")
            << QByteArray(R"("exchangeTimezoneName":"Mars/Olympus","gmtoffset":-14400)") << bars
            << R"("X",5.50,"6/4/2024","4:00pm",+0.50,5.00,6.00,4.50,3)";
        QTest::newRow("no zone and no offset: UTC")
            << QByteArray() << bars << R"("X",5.50,"6/4/2024","8:00pm",+0.50,5.00,6.00,4.50,3)";
        QTest::newRow("a low above the last is widened, the bars' high kept")
            << QByteArray(R"("gmtoffset":-14400,"regularMarketDayLow":5.6)") << bars
            << R"("X",5.50,"6/4/2024","4:00pm",+0.50,5.00,6.00,5.50,3)";
        QTest::newRow("no time of trade: no bar is today's")
            << QByteArray(R"("gmtoffset":-14400,"regularMarketTime":null)") << bars
            << R"("X",5.50,"N/A","N/A",+0.50,N/A,N/A,N/A,N/A)";
        QTest::newRow("a time of trade no clock reads: none")
            << QByteArray(R"("gmtoffset":-14400,"regularMarketTime":1e300)") << bars
            << R"("X",5.50,"N/A","N/A",+0.50,N/A,N/A,N/A,N/A)";
        QTest::newRow("bar times and a session start no clock reads are passed over")
            << QByteArray(R"("gmtoffset":-14400,"currentTradingPeriod":{"regular":{"start":-1e300}})")
            << QByteArray(
                   R"("timestamp":[1e300,1717507800],"indicators":{"quote":[{"open":[1,5],"high":[9,6],"low":[0.5,4.5],"volume":[7,3]}]})")
            << R"("X",5.50,"6/4/2024","4:00pm",+0.50,5.00,6.00,4.50,3)";
        QTest::newRow("a session 10 days on is still current")
            << QByteArray(R"("gmtoffset":-14400,"currentTradingPeriod":{"regular":{"start":1718371800}})")
            << bars << R"("X",5.50,"6/4/2024","4:00pm",+0.50,5.00,6.00,4.50,3)";
    }
    void dayFiguresAndClock() {
        QFETCH(QByteArray, meta);
        QFETCH(QByteArray, bars);
        QFETCH(QString, line);
        QJsonObject fields{{"regularMarketTime", 1717531200},
                           {"regularMarketPrice", 5.5},
                           {"previousClose", 5},
                           {"priceHint", 2}};
        const QJsonObject changes = QJsonDocument::fromJson("{" + meta + "}").object();
        for (auto field = changes.begin(); field != changes.end(); ++field) {
            fields.insert(field.key(), field.value());
        }
        QJsonObject result = QJsonDocument::fromJson("{" + bars + "}").object();
        result.insert("meta", fields);
        const QJsonObject chart{{"result", QJsonArray{result}}, {"error", QJsonValue::Null}};
        const QByteArray reply = QJsonDocument(QJsonObject{{"chart", chart}}).toJson(QJsonDocument::Compact);
        const auto answer = MapChartReply("X", 200, reply.toStdString(), Host);
        QCOMPARE(QString::fromStdString(answer.body), line + "\r\n");
        QCOMPARE(answer.status, 200);
    }

    // In the raw string the \n is a JSON escape that becomes a real line break when parsed. Only
    // the description's text before it, "bad", may reach the answer, which keeps the error on one
    // line.
    void errorObjectOtherThanNotFoundNamesTheHost() {
        const auto answer = MapChartReply(
            "ABC", 200,
            R"({"chart":{"result":null,"error":{"code":"Bad Request","description":"bad\nrange"}}})", Host);
        QCOMPARE(answer.status, 502);
        QCOMPARE(QString::fromStdString(answer.body), "Yahoo Finance sent no price for ABC. Details: "
                                                      "chart.example:443 refused the quote for ABC: bad\r\n");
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
        // Here only the case of the suffix changes.
        QTest::newRow("Amsterdam") << "ASML.As"
                                   << "ASML.AS";
        // For this suffix and the next the dot goes too, leaving the bare code.
        QTest::newRow("OTC bulletin board") << "ABCD.OB"
                                            << "ABCD";
        QTest::newRow("pink sheets") << "ABCD.PK"
                                     << "ABCD";
        QTest::newRow("unchanged suffix") << "BHP.AX"
                                          << "BHP.AX";
        QTest::newRow("no suffix") << "IBM"
                                   << "IBM";
        // The .S in the middle would be translated if it stood at the end, as in the Swiss row;
        // only what follows the last dot counts.
        QTest::newRow("only the last suffix") << "A.S.X"
                                              << "A.S.X";
        // With nothing before the dot there is no code to carry a suffix, so this does not become
        // .SW.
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
        // The suffix is translated as part of building the address, .VA to .VI. Left unencoded,
        // the slash would start a new path segment.
        QCOMPARE(QString::fromStdString(ChartRequestUrl("http://h/chart/", "A B&C/D.VA")),
                 "http://h/chart/A%20B%26C%2FD.VI?range=1d&interval=1d");
    }

    void codesThatWouldBreakTheLineAreNotAsked() {
        for (const char* code : {"", "A,B", "A\"B", "A\rB", "A\nB"}) {
            QVERIFY2(!IsAskableCode(code), code);
        }
        QVERIFY(IsAskableCode("^GSPC"));
        QVERIFY(IsAskableCode("BRK-B"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that the class's meta-object code would be missing at link time.
PELLORY_TEST_MAIN(test_chartmapping, TestChartMapping, QCoreApplication)
#include "test_chartmapping.moc"
