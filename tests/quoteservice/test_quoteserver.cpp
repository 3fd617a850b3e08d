#include "core/QuoteProtocol.h"
#include "tests/quoteservice/RawHttpClient.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "SYMBOL",LAST,"M/D/YYYY","H:MMam",CHANGE,OPEN,HIGH,LOW,VOLUME and CR LF
const QRegularExpression QuoteLine(
    QString("^\"([^\"]*)\",(\\d+\\.\\d\\d),\"(\\d{1,2})/(\\d{1,2})/(\\d{4})\",\"(\\d{1,2}):(\\d\\d)(am|pm)\","
            "([+-]\\d+\\.\\d\\d),(\\d+\\.\\d\\d),(\\d+\\.\\d\\d),(\\d+\\.\\d\\d),(\\d+)\r\n$"));

// A HEAD reply announces a length but sends no body, so readReply is told not to wait for one. The
// comparison is exact: the method has to be given in capitals.
WireReply FetchQuote(RawHttpClient& client, const QByteArray& method, const QByteArray& symbol) {
    client.send(QuoteRequest(method, symbol));
    return client.readReply(method == "HEAD", ReplyTimeoutMs);
}

} // namespace

class TestQuoteServer : public QObject {
    Q_OBJECT
private slots:
    void answersQuoteLine() {
        QuoteServer server;
        QVERIFY(server.isRunning());
        RawHttpClient client(server.port());
        const auto reply = FetchQuote(client, "GET", "XYZ.AX");
        QCOMPARE(reply.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(reply.complete);
        QCOMPARE(reply.announcedLength, reply.body.size());
        QVERIFY(reply.header("Last-Modified").endsWith(" GMT"));
        const auto match = QuoteLine.match(QString::fromLatin1(reply.body));
        QVERIFY2(match.hasMatch(), reply.body.constData());
        QCOMPARE(match.captured(1), QString("XYZ.AX"));
        // Groups of QuoteLine count from the left: 1 symbol, 2 last, 3 to 5 date, 6 to 8 time, 9
        // change, 10 open, 11 high, 12 low, 13 volume. A new group in the pattern shifts the
        // numbers here and in seedFixesThePrices.
        const double last = match.captured(2).toDouble();
        const double high = match.captured(11).toDouble();
        const double low = match.captured(12).toDouble();
        QVERIFY(low <= last && last <= high);
    }

    void headGivesGetHeadersWithoutBodyOnOneConnection() {
        QuoteServer server;
        RawHttpClient client(server.port());
        const auto head = FetchQuote(client, "HEAD", "ABC.AX");
        QCOMPARE(head.statusLine, QByteArray("HTTP/1.1 200 OK"));
        // The length is that of the body a GET would bring, so it is above zero although nothing
        // follows the headers.
        QVERIFY(head.announcedLength > 0);
        QVERIFY(!head.header("Last-Modified").isEmpty());
        // Had the HEAD reply carried a body, it would be read here in place of the GET's status line.
        const auto get = FetchQuote(client, "GET", "ABC.AX");
        QCOMPARE(get.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(QuoteLine.match(QString::fromLatin1(get.body)).hasMatch());
        const auto counts = server.stats();
        QCOMPARE(counts.value("requests"), 2);
        QCOMPARE(counts.value("heads"), 1);
        QCOMPARE(counts.value("gets"), 1);
        QCOMPARE(counts.value("connections"), 1);
    }

    void pricesMoveOnEveryRequest() {
        QuoteServer server;
        RawHttpClient client(server.port());
        QSet<QByteArray> lines;
        for (int i = 0; i < 20; ++i) {
            const auto reply = FetchQuote(client, "GET", "MOVE");
            QVERIFY(reply.complete);
            // The key is the first five characters of the last price plus the tail from the last
            // comma on: a body starting "MOVE",12.34 and ending in ,1000 gives "12.34,1000" and
            // the line break. Date and time stay out, so a clock tick alone cannot make two lines
            // differ. The set drops duplicates, so it reaches 20 only if all keys differ.
            lines.insert(reply.body.mid(reply.body.indexOf(',') + 1, 5) +
                         reply.body.mid(reply.body.lastIndexOf(',')));
        }
        // The volume grows with each request, so no two lines are alike.
        QCOMPARE(lines.size(), 20);
    }

    void seedFixesThePrices() {
        // Each call starts a fresh server and takes its first quote, since prices move with each
        // request and only quotes at the same place in the sequence can be compared.
        const auto firstPrice = [](const QStringList& arguments) {
            QuoteServer server(arguments);
            RawHttpClient client(server.port());
            const auto match =
                QuoteLine.match(QString::fromLatin1(FetchQuote(client, "GET", "SEED.AX").body));
            // Last, open and volume; the date and time are left out because two runs may fall in
            // different minutes.
            return match.captured(2) + " " + match.captured(10) + " " + match.captured(13);
        };
        const auto seven = firstPrice({"--seed", "7"});
        // A reply that does not match leaves the captures empty and the result two blanks. Without
        // this check two failed runs would compare as equal below.
        QVERIFY(!seven.trimmed().isEmpty());
        QCOMPARE(firstPrice({"--seed", "7"}), seven);
        QVERIFY(firstPrice({"--seed", "8"}) != seven);
    }

    void otherPathsAreNotFound_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("root") << QByteArray("GET / HTTP/1.1\r\n\r\n");
        QTest::newRow("other file") << QByteArray("GET /download/other.csv?symbols=X HTTP/1.1\r\n\r\n");
        QTest::newRow("longer path") << "GET " + QByteArray::fromStdString(std::string(QuoteProtocol::Path)) +
                                            "/x HTTP/1.1\r\n\r\n";
    }
    void otherPathsAreNotFound() {
        QFETCH(QByteArray, request);
        QuoteServer server;
        RawHttpClient client(server.port());
        client.send(request);
        QCOMPARE(client.readReply(false, ReplyTimeoutMs).statusLine, QByteArray("HTTP/1.1 404 Not Found"));
        QCOMPARE(server.stats().value("requests"), 0);
    }

    void countsQuoteRequestsAndConnections() {
        QuoteServer server;
        {
            // The first client sends two requests on one connection and the second sends one on
            // its own: three requests, two connections. The block ends both clients before the
            // counts are read.
            RawHttpClient first(server.port());
            FetchQuote(first, "HEAD", "A");
            FetchQuote(first, "GET", "A");
            RawHttpClient second(server.port());
            FetchQuote(second, "GET", "B");
        }
        auto counts = server.stats();
        QCOMPARE(counts.value("requests"), 3);
        QCOMPARE(counts.value("heads"), 1);
        QCOMPARE(counts.value("gets"), 2);
        QCOMPARE(counts.value("connections"), 2);
        server.resetStats();
        counts = server.stats();
        // A reset sets the four counters to zero rather than removing them. The size is checked
        // first because the loop would pass on an empty result.
        QCOMPARE(counts.size(), 4);
        for (const auto value : counts) {
            QCOMPARE(value, 0);
        }
    }

    void http10KeepsAliveOnlyWhenAsked_data() {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("keptOpen");
        // HTTP/1.0 closes after a reply unless the client asks otherwise, whereas HTTP/1.1 keeps
        // the connection open by default.
        QTest::newRow("plain 1.0") << QByteArray() << false;
        QTest::newRow("1.0 keep-alive") << QByteArray("Connection: keep-alive\r\n") << true;
    }
    void http10KeepsAliveOnlyWhenAsked() {
        QFETCH(QByteArray, headers);
        QFETCH(bool, keptOpen);
        QuoteServer server;
        RawHttpClient client(server.port());
        client.send(QuoteRequest("HEAD", "OLD", "HTTP/1.0", headers));
        QCOMPARE(client.readReply(true, ReplyTimeoutMs).statusLine, QByteArray("HTTP/1.1 200 OK"));
        // Staying open is shown by a second request answered on the same connection, closing by
        // the connection ending within the timeout.
        if (keptOpen) {
            QVERIFY(FetchQuote(client, "GET", "OLD").complete);
        } else {
            QVERIFY(client.endsWithin(ReplyTimeoutMs));
        }
    }

    void symbolIsTakenWhole_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("symbol");
        // An ampersand does not end the symbol, as it would in an ordinary query string, and a
        // plus is not read as a blank; %20 is decoded.
        QTest::newRow("ampersand") << QByteArray("AT&T") << QByteArray("AT&T");
        QTest::newRow("blank") << QByteArray("A B.AX") << QByteArray("A B.AX");
        QTest::newRow("escaped blank") << QByteArray("A%20B.AX") << QByteArray("A B.AX");
        QTest::newRow("plus stays") << QByteArray("A+B") << QByteArray("A+B");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void symbolIsTakenWhole() {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, symbol);
        QTemporaryDir dir;
        // The replies file holds the symbol as the server should understand it. Had the server
        // read it in another way, no entry would fit and a made-up quote line would come back in
        // place of "matched". The empty row shows that an empty symbol is a key too.
        const auto replies =
            QuoteServer::writeRepliesFile(dir.path(), {{QString::fromLatin1(symbol), "matched"}});
        QuoteServer server({"--replies", replies});
        RawHttpClient client(server.port());
        QCOMPARE(FetchQuote(client, "GET", sent).body, QByteArray("matched\r\n"));
    }

    void repliesFileOverridesSymbols_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("fixed line") << R"("F",N/A,"6/5/2006","4:10pm",N/A,1,2,3,4)"
                                    << QByteArray("HTTP/1.1 200 OK")
                                    << QByteArray("\"F\",N/A,\"6/5/2006\",\"4:10pm\",N/A,1,2,3,4\r\n");
        // The raw string holds backslash sequences as the replies file spells them; the server
        // turns them into a tab, one backslash and a line break, then adds its own CR LF.
        QTest::newRow("escapes") << R"(a\tb\\c\r\nd)" << QByteArray("HTTP/1.1 200 OK")
                                 << QByteArray("a\tb\\c\r\nd\r\n");
        QTest::newRow("real tab kept") << "a\tb" << QByteArray("HTTP/1.1 200 OK") << QByteArray("a\tb\r\n");
        // A closing \c holds back the CR LF otherwise added to the value.
        QTest::newRow("no line break")
            << R"(1,2,3\c)" << QByteArray("HTTP/1.1 200 OK") << QByteArray("1,2,3");
        // An empty value is still an entry: it gives 200 and a bare line break, not the fault set
        // for other symbols.
        QTest::newRow("empty") << "" << QByteArray("HTTP/1.1 200 OK") << QByteArray("\r\n");
        // A leading exclamation mark makes the value a fault for this symbol alone.
        QTest::newRow("fault") << "!500" << QByteArray("HTTP/1.1 500 Internal Server Error")
                               << QByteArray("Internal Server Error\r\n");
    }
    void repliesFileOverridesSymbols() {
        QFETCH(QString, value);
        QFETCH(QByteArray, statusLine);
        QFETCH(QByteArray, body);
        QTemporaryDir dir;
        const auto replies = QuoteServer::writeRepliesFile(dir.path(), {{"SET", value}});
        // The symbol's own entry takes the place of the fault every other symbol gets.
        QuoteServer server({"--replies", replies, "--fault", "404"});
        RawHttpClient client(server.port());
        const auto reply = FetchQuote(client, "GET", "SET");
        QCOMPARE(reply.statusLine, statusLine);
        QCOMPARE(reply.body, body);
        // The fault's status line reads "File Not Found", while an unknown path gets "Not Found",
        // so the two kinds of 404 can be told apart.
        QCOMPARE(FetchQuote(client, "GET", "OTHER").statusLine, QByteArray("HTTP/1.1 404 File Not Found"));
    }
};

PELLORY_TEST_MAIN(test_quoteserver, TestQuoteServer, QCoreApplication)
#include "test_quoteserver.moc"
