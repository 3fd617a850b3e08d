#include "core/QuoteProtocol.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "quoteservice/LiveSource.h"
#include "tests/quoteservice/RawHttpClient.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// A request as the window makes it of the program's own service: for its host and port, with its secret.
QByteArray OwnRequest(const EmbeddedQuoteService& service, const QByteArray& method,
                      const QByteArray& symbol) {
    return QuoteRequest(method, symbol, "HTTP/1.1", OwnSecretHeader(service.Secret()),
                        OwnHost(service.Port()));
}

WireReply Ask(const EmbeddedQuoteService& service, const QByteArray& method, const QByteArray& symbol) {
    RawHttpClient client(service.Port());
    client.send(OwnRequest(service, method, symbol));
    return client.readReply(method == "HEAD", ReplyTimeoutMs);
}

SourceSettings Live(const QString& chartUrl, const QString& caBundle = {}) {
    SourceSettings settings;
    settings.name = "live";
    settings.chartUrl = chartUrl.toStdString();
    settings.caBundle = caBundle.toStdString();
    return settings;
}

// A live source on the stand-in whose wall clock the test moves by hand.
struct HandClock {
    std::shared_ptr<std::atomic<qint64>> seconds = std::make_shared<std::atomic<qint64>>(1'800'000'000);

    UpstreamBreaker::Clock clock() const {
        return [seconds = seconds] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
        };
    }
    void advance(qint64 by) { *seconds += by; }
    // The breaker's sentence for a next try that many seconds from now, in local time and rounded up to the
    // minute.
    QString breakerBody(qint64 rest, const QString& reason) const {
        const qint64 at = (*seconds + rest + 59) / 60 * 60;
        return "Yahoo Finance is limiting requests; next try at " +
               QDateTime::fromSecsSinceEpoch(at).toString("HH:mm") + ". Details: " + reason + "\r\n";
    }
};

LiveSettings LiveOn(const ChartFixture& upstream, UpstreamBreaker::Clock clock = {}) {
    LiveSettings settings;
    settings.chartUrl = upstream.baseUrl().toStdString();
    settings.clock = std::move(clock);
    return settings;
}

std::vector<std::string> Codes(int count, const char* prefix = "C") {
    std::vector<std::string> codes;
    for (int i = 1; i <= count; ++i) {
        codes.push_back(prefix + std::to_string(i));
    }
    return codes;
}

// Waits, boundedly, until the stand-in has seen that many requests in all.
bool WaitForRequests(const ChartFixture& upstream, int count) {
    for (int i = 0; i < 3000 && upstream.allRequests() < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return upstream.allRequests() >= count;
}

bool Openssl(const QString& dir, const QStringList& arguments) {
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    const bool made = openssl.waitForFinished(60'000) && openssl.exitStatus() == QProcess::NormalExit &&
                      openssl.exitCode() == 0;
    if (!made) {
        qWarning("%s", openssl.readAll().constData());
    }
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

        const auto head = Ask(service, "HEAD", "IBM");
        const auto get = Ask(service, "GET", "IBM");
        const auto again = Ask(service, "GET", "IBM");
        QCOMPARE(get.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(get.body,
                 QByteArray("\"IBM\",168.97,\"6/4/2024\",\"4:00pm\",+2.12,167.00,169.87,166.30,3277498\r\n"));
        QCOMPARE(head.announcedLength, get.body.size());
        QCOMPARE(head.header("Last-Modified"), get.header("Last-Modified"));
        QCOMPARE(again.body, get.body);
        QCOMPARE(upstream.requests("IBM"), 1);
    }

    // The list handed over ahead of the rows is fetched in parallel, at most 8 at a time on connections of
    // their own that later requests reuse; each row then finds its code fetched or under way.
    void listIsFetchedInParallelAheadOfTheRows() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.setDelay(300);
        const auto codes = Codes(20);
        for (const auto& code : codes) {
            upstream.set(QString::fromStdString(code), {200, "us-equity.json"});
        }
        LiveSource source(LiveOn(upstream));
        source.Prefetch(codes);
        for (const auto& code : codes) {
            const auto answer = source.Answer(code);
            QCOMPARE(answer.status, 200);
            QVERIFY2(answer.body.starts_with("\"" + code + "\","), answer.body.c_str());
        }
        QCOMPARE(upstream.allRequests(), 20);
        QVERIFY2(upstream.mostAtOnce() > 1, "the codes were fetched one after another");
        QVERIFY(upstream.mostAtOnce() <= int(UpstreamFetcher::MaxParallel));
        QVERIFY(upstream.connections() <= int(UpstreamFetcher::MaxParallel));
    }

    // Fetching ahead stops 64 codes past the last one asked, so nothing fetched expires before its row asks;
    // each row asked tops it up by one.
    void fetchingAheadKeepsItsDepth() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        const auto codes = Codes(100);
        LiveSource source(LiveOn(upstream));
        source.Prefetch(codes);
        QVERIFY(WaitForRequests(upstream, int(LiveSource::PrefetchDepth)));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QCOMPARE(upstream.allRequests(), int(LiveSource::PrefetchDepth));
        source.Answer(codes[0]);
        source.Answer(codes[1]);
        QVERIFY(WaitForRequests(upstream, int(LiveSource::PrefetchDepth) + 2));
        QCOMPARE(upstream.requests("C67"), 0);
        QCOMPARE(upstream.requests("C66"), 1);
    }

    // Asks for a code whose request is under way wait for it and share its answer, and handing the same
    // list over again asks for nothing that is fresh or under way.
    void oneUpstreamRequestPerCodeAtATime() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.setDelay(300);
        upstream.set("IBM", {200, "us-equity.json"});
        upstream.set("MSFT", {200, "us-equity.json"});
        LiveSource source(LiveOn(upstream));
        SourceAnswer first;
        SourceAnswer second;
        std::thread one([&] { first = source.Answer("IBM"); });
        std::thread two([&] { second = source.Answer("IBM"); });
        source.Prefetch({"IBM", "MSFT"});
        source.Prefetch({"IBM", "MSFT"});
        one.join();
        two.join();
        QCOMPARE(first.status, 200);
        QCOMPARE(second.body, first.body);
        QCOMPARE(source.Answer("MSFT").status, 200);
        source.Prefetch({"IBM", "MSFT"});
        QCOMPARE(source.Answer("IBM").body, first.body);
        QCOMPARE(upstream.requests("IBM"), 1);
        QCOMPARE(upstream.requests("MSFT"), 1);
    }

    // A refusal opens the breaker for every code: no request goes upstream until the rest is over, and each
    // code gets the breaker's sentence with the next try. The rest doubles while refusals go on.
    void refusalRestsEveryCode_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("retryAfter");
        QTest::addColumn<int>("firstRest");
        QTest::addColumn<int>("secondRest");
        QTest::newRow("429 with Retry-After") << 429 << "120" << 120 << 120;
        QTest::newRow("429 without") << 429 << "" << 60 << 120;
        QTest::newRow("503 without") << 503 << "" << 60 << 120;
        QTest::newRow("Retry-After past the longest rest") << 429 << "86400" << 900 << 900;
    }
    void refusalRestsEveryCode() {
        QFETCH(int, status);
        QFETCH(QString, retryAfter);
        QFETCH(int, firstRest);
        QFETCH(int, secondRest);
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.set("IBM", {status, "throttled.txt", false, retryAfter});
        upstream.set("MSFT", {200, "us-equity.json"});
        HandClock clock;
        LiveSource source(LiveOn(upstream, clock.clock()));
        const QString reason =
            QUrl(upstream.baseUrl()).authority() + " answered HTTP " + QString::number(status);

        const auto refused = source.Answer("IBM");
        QCOMPARE(refused.status, 503);
        const QString resting = clock.breakerBody(firstRest, reason);
        QCOMPARE(QString::fromStdString(refused.body), resting);
        clock.advance(firstRest - 1);
        source.Prefetch({"IBM", "MSFT"});
        QCOMPARE(QString::fromStdString(source.Answer("MSFT").body), resting);
        QCOMPARE(upstream.requests("MSFT"), 0);
        QCOMPARE(upstream.requests("IBM"), 1);

        clock.advance(1);
        const auto again = source.Answer("IBM");
        QCOMPARE(upstream.requests("IBM"), 2);
        QCOMPARE(QString::fromStdString(again.body), clock.breakerBody(secondRest, reason));

        clock.advance(secondRest);
        QCOMPARE(source.Answer("MSFT").status, 200);
        QCOMPARE(upstream.requests("MSFT"), 1);
    }

    // Once the endpoint refuses or stays silent, nothing queued goes out: of 64 codes handed ahead only those
    // already under way reach it, every row hears the breaker's or the rest's reason, and a refusal that
    // arrives while the breaker is open does not lengthen its rest.
    void refusalStopsTheQueue_data() {
        QTest::addColumn<int>("status"); // 0: the endpoint never answers
        QTest::addColumn<QString>("retryAfter");
        QTest::addColumn<int>("rest");
        QTest::newRow("429 with Retry-After") << 429 << "120" << 120;
        QTest::newRow("429 without") << 429 << "" << 60;
        QTest::newRow("503") << 503 << "" << 60;
        QTest::newRow("silent") << 0 << "" << 0;
    }
    void refusalStopsTheQueue() {
        QFETCH(int, status);
        QFETCH(QString, retryAfter);
        QFETCH(int, rest);
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        const auto codes = Codes(int(LiveSource::PrefetchDepth));
        for (const auto& code : codes) {
            upstream.set(QString::fromStdString(code),
                         status == 0 ? ChartFixture::Reply{200, "us-equity.json", true}
                                     : ChartFixture::Reply{status, "throttled.txt", false, retryAfter});
        }
        HandClock clock;
        LiveSource source(LiveOn(upstream, clock.clock()));
        const QString hostPort = QUrl(upstream.baseUrl()).authority();
        const QString expected =
            status == 0 ? "No connection to Yahoo Finance. Details: " + hostPort + " did not answer in time"
                        : clock.breakerBody(rest, hostPort + " answered HTTP " + QString::number(status));
        QElapsedTimer elapsed;
        elapsed.start();
        source.Prefetch(codes);
        // A chart and a search asked meanwhile wait their turn behind the list, and hear the same reason.
        std::promise<ChartAnswer> charted;
        source.Chart("CHART", ChartRange::OneMonth,
                     [&charted](const ChartAnswer& answer) { charted.set_value(answer); });
        std::promise<CodeSearchAnswer> searched;
        source.Search("acme", [&searched](const CodeSearchAnswer& answer) { searched.set_value(answer); });
        for (const auto& code : codes) {
            const QString body = QString::fromStdString(source.Answer(code).body);
            QVERIFY2(status == 0 ? body.startsWith(expected) : body == expected, qPrintable(body));
        }
        const qint64 took = elapsed.elapsed();
        auto chart = charted.get_future();
        QVERIFY(chart.wait_for(std::chrono::milliseconds(ReplyTimeoutMs)) == std::future_status::ready);
        QCOMPARE(chart.get().reason, expected.left(expected.indexOf(" Details: ")));
        QCOMPARE(upstream.requests("CHART"), 0);
        auto search = searched.get_future();
        QVERIFY(search.wait_for(std::chrono::milliseconds(ReplyTimeoutMs)) == std::future_status::ready);
        const QString failure = search.get().failure;
        QVERIFY2(failure.startsWith(expected.trimmed()), qPrintable(failure));
        QCOMPARE(upstream.allSearches(), 0);
        QVERIFY2(upstream.allRequests() <= int(UpstreamFetcher::MaxParallel),
                 qPrintable(QString::number(upstream.allRequests())));
        // Today's queue would take a request timeout for each 8 codes: 80 s.
        QVERIFY2(took < UpstreamFetcher::RequestTimeout.count() + 5'000, qPrintable(QString::number(took)));
    }

    // A new list drops what an earlier one left queued, unless a row waits on it; a code dropped is asked
    // afresh later and never waits on the request that was dropped.
    void newListDropsWhatNoRowAsks() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        const auto first = Codes(int(LiveSource::PrefetchDepth), "A");
        const auto second = Codes(int(UpstreamFetcher::MaxParallel), "B");
        for (const auto& list : {first, second}) {
            for (const auto& code : list) {
                upstream.set(QString::fromStdString(code), {200, "us-equity.json"});
            }
        }
        // The stand-in holds every reply until the delay is lifted, so the first list stays queued.
        upstream.setDelay(60'000);
        LiveSource source(LiveOn(upstream));
        source.Prefetch(first);
        QVERIFY(WaitForRequests(upstream, int(UpstreamFetcher::MaxParallel)));
        SourceAnswer waited;
        std::thread row([&] { waited = source.Answer("A20"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the row's ask joins the queued request
        source.Prefetch(second);
        upstream.setDelay(0);
        row.join();
        QVERIFY2(waited.body.starts_with("\"A20\","), waited.body.c_str());
        for (const auto& code : second) {
            QCOMPARE(source.Answer(code).status, 200);
            QCOMPARE(upstream.requests(QString::fromStdString(code)), 1);
        }
        for (std::size_t place = UpstreamFetcher::MaxParallel; place < first.size(); ++place) {
            const QString code = QString::fromStdString(first[place]);
            QCOMPARE(upstream.requests(code), code == "A20" ? 1 : 0);
        }
        const auto afresh = source.Answer("A30");
        QVERIFY2(afresh.body.starts_with("\"A30\","), afresh.body.c_str());
        QCOMPARE(upstream.requests("A30"), 1);
    }

    // The program's own service answers only requests that carry its secret, and of those only what the
    // window asks: anything else is turned away before a body is read, and a request without the secret
    // also loses its connection.
    void ownServiceRefuses_data() {
        QTest::addColumn<QByteArray>("request"); // {host}: the service's host and port; {secret}: its secret
        QTest::addColumn<QByteArray>("statusLine");
        const QByteArray target =
            QByteArray::fromStdString(std::string(QuoteProtocol::Path)) + "?symbols=IBM";
        const QByteArray quote = "GET " + target + " HTTP/1.1\r\nHost: {host}\r\n";
        const QByteArray secret = "Authorization: Bearer {secret}\r\n";
        const QByteArray forbidden = "HTTP/1.1 403 Forbidden";
        QTest::newRow("the window's GET") << quote + secret + "\r\n" << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("no secret") << quote + "\r\n" << forbidden;
        QTest::newRow("another secret") << quote + "Authorization: Bearer " + QByteArray(64, '0') + "\r\n\r\n"
                                        << forbidden;
        QTest::newRow("the secret cut short") << quote + "Authorization: Bearer {short}\r\n\r\n" << forbidden;
        QTest::newRow("the secret without its scheme") << quote + "Authorization: {secret}\r\n\r\n"
                                                       << forbidden;
        QTest::newRow("the secret twice") << quote + secret + secret + "\r\n" << forbidden;
        QTest::newRow("a POST without the secret") << "POST " + target +
                                                          QByteArray(" HTTP/1.1\r\nHost: {host}\r\n"
                                                                     "Content-Length: 100000\r\n\r\n")
                                                   << forbidden;
        QTest::newRow("a POST") << "POST " + target +
                                       QByteArray(" HTTP/1.1\r\nHost: "
                                                  "{host}\r\nContent-Length: 100000\r\n") +
                                       secret + "\r\n"
                                << QByteArray("HTTP/1.1 405 Method Not Allowed");
        QTest::newRow("another host") << "GET " + target +
                                             QByteArray(" HTTP/1.1\r\n"
                                                        "Host: quotes.example:80\r\n") +
                                             secret + "\r\n"
                                      << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("no port") << "GET " + target +
                                        QByteArray(" HTTP/1.1\r\n"
                                                   "Host: 127.0.0.1\r\n") +
                                        secret + "\r\n"
                                 << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("two hosts") << quote + "Host: quotes.example\r\n" + secret + "\r\n"
                                   << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("no host") << "GET " + target + " HTTP/1.0\r\n" + secret + "\r\n"
                                 << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("statistics") << "GET /stats HTTP/1.1\r\nHost: {host}\r\n" + secret + "\r\n"
                                    << QByteArray("HTTP/1.1 404 Not Found");
        QTest::newRow("statistics reset") << "GET /stats/reset HTTP/1.1\r\nHost: {host}\r\n" + secret + "\r\n"
                                          << QByteArray("HTTP/1.1 404 Not Found");
    }
    void ownServiceRefuses() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        SourceSettings demo;
        demo.name = "demo";
        EmbeddedQuoteService service(demo);
        const QByteArray secret = QByteArray::fromStdString(service.Secret());
        QCOMPARE(secret.size(), 64);
        RawHttpClient client(service.Port());
        QVERIFY(client.send(request.replace("{host}", OwnHost(service.Port()))
                                .replace("{secret}", secret)
                                .replace("{short}", secret.left(63))));
        const auto reply = client.readReply(false, ReplyTimeoutMs);
        QCOMPARE(reply.statusLine, statusLine);
        if (statusLine.contains("403")) {
            QCOMPARE(reply.header("Connection"), QByteArray("close"));
            QVERIFY2(!reply.body.contains("IBM"), reply.body.constData());
            QVERIFY(reply.closed || client.endsWithin(ReplyTimeoutMs));
        }
    }

    // Another process on this machine gets 403 and no quote, whether it sends no secret or guesses one; each
    // start makes a new secret.
    void anotherProcessIsRefused_data() {
        QTest::addColumn<QString>("header");
        QTest::newRow("no secret") << QString();
        QTest::newRow("a guessed secret") << "Authorization: Bearer " + QString(64, u'a') + "\\r\\n";
    }
    void anotherProcessIsRefused() {
        QFETCH(QString, header);
        SourceSettings demo;
        demo.name = "demo";
        EmbeddedQuoteService service(demo);
        QVERIFY(EmbeddedQuoteService(demo).Secret() != service.Secret());
        const QString port = QString::number(service.Port());
        QProcess other;
        other.setProcessChannelMode(QProcess::MergedChannels);
        // Whatever happens to the writes, the script ends well and prints only what the service sent.
        other.start("bash",
                    {"-c", "trap '' PIPE; exec 3<>/dev/tcp/127.0.0.1/" + port + " || exit 9; printf 'GET " +
                               QString::fromStdString(std::string(QuoteProtocol::Path)) +
                               "?symbols=IBM HTTP/1.1\\r\\n"
                               "Host: 127.0.0.1:" +
                               port + "\\r\\n" + header +
                               "\\r\\n' >&3 2>/dev/null; timeout 60 cat <&3 2>/dev/null; exit 0"});
        QVERIFY(other.waitForFinished(ReplyTimeoutMs * 2));
        QCOMPARE(other.exitCode(), 0);
        const QByteArray reply = other.readAll();
        QVERIFY2(reply.startsWith("HTTP/1.1 403 Forbidden\r\n"), reply.constData());
        QVERIFY2(!reply.contains("IBM"), reply.constData());
        // The same request from this process, with the secret, is answered.
        QCOMPARE(Ask(service, "GET", "IBM").statusLine, QByteArray("HTTP/1.1 200 OK"));
    }

    // Stopping does not wait out a connection the window keeps open for its next request.
    void stopEndsKeptConnections() {
        SourceSettings demo;
        demo.name = "demo";
        EmbeddedQuoteService service(demo);
        RawHttpClient client(service.Port());
        QVERIFY(client.send(OwnRequest(service, "GET", "IBM")));
        QCOMPARE(client.readReply(false, ReplyTimeoutMs).statusLine, QByteArray("HTTP/1.1 200 OK"));
        QElapsedTimer stopping;
        stopping.start();
        service.Stop();
        // Well under the half minute a kept connection may stay idle.
        QVERIFY2(stopping.elapsed() < 15'000, qPrintable(QString::number(stopping.elapsed())));
        QVERIFY(client.endsWithin(ReplyTimeoutMs));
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
               "Details: no such code at the live source: IBMX";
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
        const auto get = Ask(service, "GET", code.toLatin1());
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
        const auto first = Ask(service, "GET", "IBM");
        const auto second = Ask(service, "GET", "MSFT");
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
        client.send(OwnRequest(service, "GET", "SLOW"));
        for (int i = 0; i < 3000 && upstream.requests("SLOW") == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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
        const auto get = Ask(service, "GET", "BHP.AX");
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
        const auto get = Ask(service, "GET", "BHP.AX");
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
        const auto get = Ask(service, "GET", "IBM");
        QCOMPARE(get.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(get.body.startsWith("\"IBM\","));
    }

    void unknownSourceFailsEveryQuoteWithTheReason() {
        SourceSettings odd;
        odd.name = "stale";
        EmbeddedQuoteService service(odd);
        const auto get = Ask(service, "GET", "IBM");
        QCOMPARE(get.statusLine, QByteArray("HTTP/1.1 503 Service Unavailable"));
        QCOMPARE(get.body, QByteArray("unknown quote source \"stale\" (live or demo)\r\n"));
    }
};

PELLORY_TEST_MAIN(test_livesource, TestLiveSource, QCoreApplication)
#include "test_livesource.moc"
