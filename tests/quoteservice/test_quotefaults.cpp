#include "tests/quoteservice/RawHttpClient.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// How long a hanging server is watched for an answer it must not give.
constexpr int SilenceMs = 300;

// HalfQuoteLine stands for any quote line shorter than its announced length, however little is
// missing.
enum class Body { None, QuoteLine, HalfQuoteLine, Pattern, Binary, Html, Text };
enum class Ending { Open, Closed, Reset };

// Eight commas separate nine fields, and the closing line break shows that the last field was not
// cut.
bool LooksLikeQuoteLine(const QByteArray& body) {
    return body.startsWith("\"SYM\",") && body.endsWith("\r\n") && body.count(',') == 8;
}

} // namespace

// The macro specializes a Qt template and must stand at global scope, so the unnamed namespace is
// closed before it and opened again after. Without it the two enums could not serve as column
// types on every Qt version.
Q_DECLARE_METATYPE(Body)
Q_DECLARE_METATYPE(Ending)

namespace {

// The values must be streamed in the order of the addColumn calls. The two bools are neighbours of
// the same type, so swapping them would compile and run unnoticed.
void AddRow(const char* name, const char* fault, const char* method, const QByteArray& statusLine,
            bool announcesLength, bool lastModified, Body body, qint64 bodySize, Ending ending) {
    // The method is wrapped because QTest streams a bare C string as a QString, which would not
    // match the QByteArray column.
    QTest::newRow(name) << QString(fault) << QByteArray(method) << statusLine << announcesLength
                        << lastModified << body << bodySize << ending;
}

} // namespace

class TestQuoteFaults : public QObject {
    Q_OBJECT
private slots:
    void faultModes_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<bool>("announcesLength");
        QTest::addColumn<bool>("lastModified");
        QTest::addColumn<Body>("body");
        QTest::addColumn<qint64>("bodySize"); // -1: any
        QTest::addColumn<Ending>("ending");

        const QByteArray ok = "HTTP/1.1 200 OK";
        const QByteArray notFound = "HTTP/1.1 404 File Not Found";
        const QByteArray serverError = "HTTP/1.1 500 Internal Server Error";
        AddRow("none GET", "", "GET", ok, true, true, Body::QuoteLine, -1, Ending::Open);
        AddRow("none HEAD", "", "HEAD", ok, true, true, Body::None, -1, Ending::Open);
        AddRow("404 GET", "404", "GET", notFound, true, false, Body::Html, -1, Ending::Open);
        AddRow("404 HEAD", "404", "HEAD", notFound, true, false, Body::None, -1, Ending::Open);
        AddRow("500", "500", "GET", serverError, true, false, Body::Text, -1, Ending::Open);
        AddRow("short-body GET", "short-body", "GET", ok, true, true, Body::HalfQuoteLine, -1,
               Ending::Closed);
        AddRow("short-body HEAD", "short-body", "HEAD", ok, true, true, Body::None, -1, Ending::Open);
        AddRow("reset GET", "reset", "GET", ok, true, true, Body::HalfQuoteLine, -1, Ending::Reset);
        AddRow("reset HEAD", "reset", "HEAD", ok, true, true, Body::None, -1, Ending::Open);
        AddRow("size:0", "size:0", "GET", ok, true, true, Body::Pattern, 0, Ending::Open);
        AddRow("size:100", "size:100", "GET", ok, true, true, Body::Pattern, 100, Ending::Open);
        AddRow("size:2 MiB", "size:2097152", "GET", ok, true, true, Body::Pattern, 2097152, Ending::Open);
        AddRow("size HEAD", "size:5000", "HEAD", ok, true, true, Body::None, -1, Ending::Open);
        AddRow("drip", "drip:2", "GET", ok, true, true, Body::QuoteLine, -1, Ending::Open);
        AddRow("long-headers", "long-headers", "GET", ok, true, true, Body::QuoteLine, -1, Ending::Open);
        AddRow("no-last-modified", "no-last-modified", "GET", ok, true, false, Body::QuoteLine, -1,
               Ending::Open);
        AddRow("no-content-length GET", "no-content-length", "GET", ok, false, true, Body::QuoteLine, -1,
               Ending::Closed);
        AddRow("no-content-length HEAD", "no-content-length", "HEAD", ok, false, true, Body::None, -1,
               Ending::Closed);
        AddRow("no-blank-after-colon", "no-blank-after-colon", "GET", ok, true, true, Body::QuoteLine, -1,
               Ending::Open);
        AddRow("garbage", "garbage", "GET", ok, true, true, Body::Binary, -1, Ending::Open);
        AddRow("html", "html", "GET", ok, true, true, Body::Html, -1, Ending::Open);
        AddRow("delay", "delay:20", "GET", ok, true, true, Body::QuoteLine, -1, Ending::Open);
        AddRow("cut-last-field GET", "cut-last-field", "GET", ok, true, true, Body::HalfQuoteLine, -1,
               Ending::Closed);
        AddRow("cut-last-field HEAD", "cut-last-field", "HEAD", ok, true, true, Body::None, -1, Ending::Open);
        AddRow("404-commas", "404-commas", "GET", "HTTP/1.1 404 Not Found", true, false, Body::Html, -1,
               Ending::Open);
    }
    void faultModes() {
        QFETCH(QString, fault);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, statusLine);
        QFETCH(bool, announcesLength);
        QFETCH(bool, lastModified);
        QFETCH(Body, body);
        QFETCH(qint64, bodySize);
        QFETCH(Ending, ending);

        QuoteServer server(fault.isEmpty() ? QStringList() : QStringList{"--fault", fault});
        RawHttpClient client(server.port());
        QVERIFY(client.send(QuoteRequest(method, "SYM")));
        const auto reply = client.readReply(method == "HEAD", ReplyTimeoutMs);
        QCOMPARE(reply.statusLine, statusLine);
        QCOMPARE(reply.announcedLength >= 0, announcesLength);
        QCOMPARE(!reply.header("Last-Modified").isEmpty(), lastModified);
        if (bodySize >= 0) {
            QCOMPARE(reply.body.size(), bodySize);
        }
        switch (body) {
        case Body::None:
            QVERIFY(reply.body.isEmpty());
            break;
        case Body::QuoteLine:
            QVERIFY2(LooksLikeQuoteLine(reply.body), reply.body.constData());
            break;
        case Body::HalfQuoteLine:
            QVERIFY(reply.body.size() < reply.announcedLength);
            QVERIFY(reply.body.startsWith(QByteArray("\"SYM\",").left(reply.body.size())));
            if (fault == "cut-last-field") {
                QCOMPARE(reply.body.count(','), 8);
            }
            break;
        case Body::Pattern:
            QCOMPARE(reply.body, QuoteServer::sizeBody(reply.body.size()));
            break;
        case Body::Binary:
            QVERIFY(std::any_of(reply.body.begin(), reply.body.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
            break;
        case Body::Html:
            QVERIFY(reply.body.startsWith("<html>"));
            if (fault == "404-commas") {
                QVERIFY(reply.body.count(',') >= 8);
            }
            QVERIFY(reply.header("Content-Type").startsWith("text/html"));
            break;
        case Body::Text:
            QVERIFY(!reply.body.isEmpty());
            break;
        }
        switch (ending) {
        case Ending::Open:
            QVERIFY(reply.complete);
            // The connection takes a second request.
            QVERIFY(client.send(QuoteRequest("GET", "SYM")));
            QCOMPARE(client.readReply(false, ReplyTimeoutMs).statusLine, statusLine);
            break;
        case Ending::Closed:
            QVERIFY(reply.closed || client.endsWithin(ReplyTimeoutMs));
            QVERIFY(!reply.reset);
            break;
        case Ending::Reset:
            QVERIFY(reply.reset);
            break;
        }
    }

    void longHeadersPassAKilobyte() {
        QuoteServer server({"--fault", "long-headers"});
        RawHttpClient client(server.port());
        client.send(QuoteRequest("HEAD", "SYM"));
        QVERIFY(client.readReply(true, ReplyTimeoutMs).head.size() > 1024);
    }

    void noBlankAfterColon() {
        QuoteServer server({"--fault", "no-blank-after-colon"});
        RawHttpClient client(server.port());
        client.send(QuoteRequest("GET", "SYM"));
        const auto reply = client.readReply(false, ReplyTimeoutMs);
        QVERIFY(reply.head.contains("\r\nContent-Length:" + QByteArray::number(reply.body.size()) + "\r\n"));
        // The first half proves the header is present; its absence alone would satisfy the second.
        QVERIFY(reply.head.contains("\r\nLast-Modified:") && !reply.head.contains("Last-Modified: "));
        QVERIFY(!reply.head.contains(": "));
    }

    void garbageIsTheSameEveryTime() {
        QuoteServer server({"--fault", "garbage"});
        RawHttpClient client(server.port());
        client.send(QuoteRequest("GET", "SYM"));
        const auto first = client.readReply(false, ReplyTimeoutMs).body;
        client.send(QuoteRequest("GET", "SYM"));
        QCOMPARE(client.readReply(false, ReplyTimeoutMs).body, first);
    }

    void hangNeverAnswersUntilTheServerStops() {
        std::unique_ptr<RawHttpClient> client;
        {
            // The client is declared outside this block so that it outlives the server, whose
            // destruction must end the connection.
            QuoteServer server({"--fault", "hang"});
            client = std::make_unique<RawHttpClient>(server.port());
            QVERIFY(client->send(QuoteRequest("GET", "SYM")));
            QVERIFY(client->staysSilent(SilenceMs));
            // The request was received and counted, so the silence is not that of a request that
            // never arrived.
            QCOMPARE(server.stats().value("gets"), 1);
        }
        QVERIFY(client->endsWithin(ReplyTimeoutMs));
    }

    void faultForOneSymbolOnly() {
        QTemporaryDir dir;
        const auto replies = QuoteServer::writeRepliesFile(dir.path(), {{"BAD", "!no-content-length"}});
        QuoteServer server({"--replies", replies});
        RawHttpClient client(server.port());
        client.send(QuoteRequest("GET", "SYM"));
        QVERIFY(LooksLikeQuoteLine(client.readReply(false, ReplyTimeoutMs).body));
        // BAD has to come last, as its reply ends the connection both requests share.
        client.send(QuoteRequest("GET", "BAD"));
        const auto bad = client.readReply(false, ReplyTimeoutMs);
        QCOMPARE(bad.announcedLength, -1);
        QVERIFY(bad.closed);
    }
};

PELLORY_TEST_MAIN(test_quotefaults, TestQuoteFaults, QCoreApplication)
#include "test_quotefaults.moc"
