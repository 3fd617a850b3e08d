#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/quoteservice/RawHttpClient.h"
#include "tests/support/ChartFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

Q_DECLARE_METATYPE(ChartFixture::Reply)

namespace {

// Long enough for a healthy service on a busy machine; the exchanges under test never take long.
constexpr int ReplyTimeoutMs = 30'000;

RawReply Ask(quint16 port, const QByteArray& method, const QByteArray& symbol) {
    RawHttpClient client(port);
    client.send(QuoteRequest(method, symbol));
    return client.readReply(method == "HEAD", ReplyTimeoutMs);
}

SourceSettings Live(const QString& chartUrl, const QString& caBundle = {}) {
    SourceSettings settings;
    settings.name = "live";
    settings.chartUrl = chartUrl.toStdString();
    settings.caBundle = caBundle.toStdString();
    return settings;
}

bool Openssl(const QString& dir, const QStringList& arguments) {
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    const bool made = openssl.waitForFinished(60'000) && openssl.exitStatus() == QProcess::NormalExit &&
                      openssl.exitCode() == 0;
    if (!made)
        qWarning("%s", openssl.readAll().constData());
    return made;
}

} // namespace

// The embedded quote service over its live source, against a stand-in for the chart endpoint on loopback.
class TestLiveSource : public QObject {
    Q_OBJECT
    QTemporaryDir tls_;

private slots:
    // A throwaway CA, a certificate it signed for 127.0.0.1 and one signed by nobody it knows.
    void initTestCase() {
        QVERIFY(tls_.isValid());
        const QString dir = tls_.path();
        QVERIFY(Openssl(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                              "ca.pem", "-days", "2", "-subj", "/CN=Pellory test CA"}));
        QVERIFY(Openssl(dir, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "good.key", "-out",
                              "good.csr", "-subj", "/CN=127.0.0.1"}));
        QFile extensions(tls_.filePath("san.ext"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\n");
        extensions.close();
        QVERIFY(Openssl(dir, {"x509", "-req", "-in", "good.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                              "-CAcreateserial", "-out", "good.pem", "-days", "2", "-extfile", "san.ext"}));
        QVERIFY(Openssl(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "bad.key", "-out",
                              "bad.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"}));
    }

    // A HEAD and its GET carry the same bytes from one upstream request, and so does the same code asked
    // again.
    void headAndGetShareOneUpstreamRequest() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.set("IBM", {200, "us-equity.json"});
        EmbeddedQuoteService service(Live(upstream.baseUrl()));
        QVERIFY(!service.IsDemo());

        const auto head = Ask(service.Port(), "HEAD", "IBM");
        const auto get = Ask(service.Port(), "GET", "IBM");
        const auto again = Ask(service.Port(), "GET", "IBM");
        QCOMPARE(get.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(get.body,
                 QByteArray("\"IBM\",168.97,\"6/4/2024\",\"4:00pm\",+2.12,167.00,169.87,166.30,3277498\r\n"));
        QCOMPARE(head.announcedLength, get.body.size());
        QCOMPARE(head.header("Last-Modified"), get.header("Last-Modified"));
        QCOMPARE(again.body, get.body);
        QCOMPARE(upstream.requests("IBM"), 1);
    }

    // No price is made up: what the window gets instead is a status and the reason, on one line.
    void failuresAnswerWithTheirReason_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<ChartFixture::Reply>("reply");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown code")
            << "IBMX" << ChartFixture::Reply{404, "not-found.json"} << QByteArray("HTTP/1.1 404 Not Found")
            << "Yahoo Finance does not know IBMX (it may be delisted, or its exchange is not served). "
               "Details: "
               "no such code at the live source: IBMX";
        QTest::newRow("throttled") << "IBM" << ChartFixture::Reply{429, "throttled.txt"}
                                   << QByteArray("HTTP/1.1 503 Service Unavailable")
                                   << "Yahoo Finance is limiting requests; try again in a minute. Details: "
                                      "127.0.0.1:%1 is throttling quote requests (HTTP 429); try again later";
        QTest::newRow("cut short")
            << "IBM" << ChartFixture::Reply{200, "truncated.json"} << QByteArray("HTTP/1.1 502 Bad Gateway")
            << "Yahoo Finance sent no price for IBM. Details: 127.0.0.1:%1 sent a reply for "
               "IBM that is not whole JSON";
    }
    void failuresAnswerWithTheirReason() {
        QFETCH(QString, code);
        QFETCH(ChartFixture::Reply, reply);
        QFETCH(QByteArray, statusLine);
        QFETCH(QString, reason);
        ChartFixture upstream;
        upstream.set(code, reply);
        EmbeddedQuoteService service(Live(upstream.baseUrl()));
        const auto get = Ask(service.Port(), "GET", code.toLatin1());
        QCOMPARE(get.statusLine, statusLine);
        const QString hostPort = QUrl(upstream.baseUrl()).authority();
        QCOMPARE(QString::fromLatin1(get.body), QString(reason).replace("127.0.0.1:%1", hostPort) + "\r\n");
    }

    // After the host could not be reached, every code fails at once with that reason for a while.
    void unreachableHostRestsTheSource() {
        quint16 refused = 0;
        {
            ChartFixture gone;
            refused = QUrl(gone.baseUrl()).port();
        }
        EmbeddedQuoteService service(Live(QStringLiteral("http://127.0.0.1:%1/chart/").arg(refused)));
        const auto first = Ask(service.Port(), "GET", "IBM");
        const auto second = Ask(service.Port(), "GET", "MSFT");
        QCOMPARE(first.statusLine, QByteArray("HTTP/1.1 503 Service Unavailable"));
        QVERIFY2(first.body.startsWith("No connection to Yahoo Finance. Details: cannot reach 127.0.0.1:"),
                 first.body.constData());
        QCOMPARE(second.statusLine, first.statusLine);
        QCOMPARE(second.body, first.body);
    }

    // Stopping the service ends a request that waits on a silent upstream instead of waiting it out.
    void stopEndsAWaitingUpstreamRequest() {
        ChartFixture upstream;
        upstream.set("SLOW", {200, "us-equity.json", true});
        EmbeddedQuoteService service(Live(upstream.baseUrl()));
        RawHttpClient client(service.Port());
        client.send(QuoteRequest("GET", "SLOW"));
        for (int i = 0; i < 3000 && upstream.requests("SLOW") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QCOMPARE(upstream.requests("SLOW"), 1);
        service.Stop();
        const auto reply = client.readReply(false, ReplyTimeoutMs);
        QVERIFY2(!reply.body.contains("did not answer in time"), reply.body.constData());
    }

    void tlsWithTheTrustedCaQuotesCompressed() {
        ChartFixture upstream(tls_.filePath("good.pem"), tls_.filePath("good.key"));
        QVERIFY(upstream.isRunning());
        upstream.set("BHP.AX", {200, "non-us-equity.json"});
        EmbeddedQuoteService service(Live(upstream.baseUrl(), tls_.filePath("ca.pem")));
        const auto get = Ask(service.Port(), "GET", "BHP.AX");
        QCOMPARE(get.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY2(get.body.startsWith("\"BHP.AX\",44.11,"), get.body.constData());
        QVERIFY(upstream.lastAcceptEncoding().contains("gzip"));
        QVERIFY(!upstream.lastContentEncoding().isEmpty());
    }

    void tlsWithAnUntrustedCertificateFailsWithTheReason() {
        ChartFixture upstream(tls_.filePath("bad.pem"), tls_.filePath("bad.key"));
        QVERIFY(upstream.isRunning());
        upstream.set("BHP.AX", {200, "non-us-equity.json"});
        EmbeddedQuoteService service(Live(upstream.baseUrl(), tls_.filePath("ca.pem")));
        const auto get = Ask(service.Port(), "GET", "BHP.AX");
        QCOMPARE(get.statusLine, QByteArray("HTTP/1.1 502 Bad Gateway"));
        QVERIFY2(get.body.startsWith(
                     "Yahoo Finance's certificate was refused. Details: the request to 127.0.0.1:"),
                 get.body.constData());
        QVERIFY2(get.body.contains("certificate"), get.body.constData());
        QCOMPARE(upstream.requests("BHP.AX"), 0);
    }

    void demoSourceNeedsNoNetwork() {
        SourceSettings demo;
        demo.name = "demo";
        EmbeddedQuoteService service(demo);
        QVERIFY(service.IsDemo());
        const auto get = Ask(service.Port(), "GET", "IBM");
        QCOMPARE(get.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(get.body.startsWith("\"IBM\","));
    }

    void unknownSourceFailsEveryQuoteWithTheReason() {
        SourceSettings odd;
        odd.name = "stale";
        EmbeddedQuoteService service(odd);
        const auto get = Ask(service.Port(), "GET", "IBM");
        QCOMPARE(get.statusLine, QByteArray("HTTP/1.1 503 Service Unavailable"));
        QCOMPARE(get.body, QByteArray("unknown quote source \"stale\" (live or demo)\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestLiveSource)
#include "test_livesource.moc"
