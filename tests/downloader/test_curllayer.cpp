#include "core/QuoteProtocol.h"
#include "downloader/CurlInternetLayer.h"
#include "downloader/Pump.h"
#include "downloader/clsDownloader.h"
#include "tests/downloader/CaptureServer.h"
#include "tests/downloader/EventLog.h"
#include "tests/downloader/TestSettings.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

using namespace std::chrono_literals;

namespace {

const QByteArray QuotePath = QByteArray::fromStdString(std::string(QuoteProtocol::TargetBeforeCode));

// Reads to the end of the body; a failed read ends it too, with ok false.
QByteArray readAll(InternetLayer& layer, InternetHandle file, bool* ok = nullptr) {
    QByteArray body;
    char chunk[2048];
    for (int guard = 0; guard < 100000; ++guard) {
        std::uint32_t got = 0;
        if (!layer.InternetReadFile(file, chunk, sizeof chunk, &got)) {
            if (ok) {
                *ok = false;
            }
            return body;
        }
        if (got == 0) {
            break;
        }
        body.append(chunk, got);
    }
    if (ok) {
        *ok = true;
    }
    return body;
}

} // namespace

class TestCurlLayer : public QObject {
    Q_OBJECT

    InternetLayer& layer = DefaultInternetLayer();

    // Direct access is the default so that proxy variables in the environment cannot divert
    // requests meant for the loopback servers.
    InternetHandle openSession(std::int32_t access = INTERNET_OPEN_TYPE_DIRECT, const char* proxy = nullptr) {
        return layer.InternetOpen("pellory-test", access, proxy, nullptr, 0);
    }

    // Only prepares the request; nothing is sent before HttpSendRequest. The port is passed as 0
    // because the host text carries it. The connection handle is not returned, as closing the
    // session ends it too.
    InternetHandle headRequest(InternetHandle session, const QByteArray& host, const QByteArray& path,
                               const char* user = nullptr, const char* password = nullptr) {
        const InternetHandle connection =
            layer.InternetConnect(session, host.constData(), 0, user, password, INTERNET_SERVICE_HTTP, 0, 0);
        return layer.HttpOpenRequest(connection, "HEAD", path.constData(), "HTTP/1.0", nullptr, nullptr,
                                     INTERNET_FLAG_RELOAD, 0);
    }

private slots:
    void rawHeadersAndStatusCode() {
        QuoteServer server;
        const InternetHandle session = openSession();
        const InternetHandle request = headRequest(session, server.hostPort().toLatin1(), QuotePath + "ABC");
        QVERIFY(layer.HttpSendRequest(request, nullptr, 0, nullptr, 0));

        char buffer[1024];
        std::memset(buffer, ' ', sizeof buffer);
        std::uint32_t length = 10;
        std::uint32_t index = 0;
        QVERIFY(!layer.HttpQueryInfo(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, &index));
        QVERIFY(length > 10);
        QCOMPARE(buffer[0], ' ');

        length = sizeof buffer;
        QVERIFY(layer.HttpQueryInfo(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, &index));
        const QByteArray headers(buffer, length);
        QCOMPARE(buffer[length], '\0');
        QVERIFY(headers.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(headers.endsWith("\r\n"));
        QVERIFY(!headers.endsWith("\r\n\r\n"));
        QCOMPARE(headers.count("\r\n"), headers.count('\n'));
        QVERIFY(headers.contains("\r\nLast-Modified: "));

        length = sizeof buffer;
        QVERIFY(layer.HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE, buffer, &length, &index));
        QCOMPARE(QByteArray(buffer), QByteArray("200"));
        QVERIFY(layer.InternetCloseHandle(session));
        QVERIFY(!layer.InternetCloseHandle(request));
    }

    void longHeadersFailRatherThanTruncate() {
        QuoteServer server({"--fault", "long-headers"});
        const InternetHandle session = openSession();
        const InternetHandle request = headRequest(session, server.hostPort().toLatin1(), QuotePath);
        QVERIFY(layer.HttpSendRequest(request, nullptr, 0, nullptr, 0));
        QByteArray buffer(1024, ' ');
        std::uint32_t length = 1024;
        // The headers do not fit, so the query has to report the size and leave the buffer alone.
        // A cut-off text would look complete to the caller. This call also shows that a null index
        // is accepted.
        QVERIFY(!layer.HttpQueryInfo(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &length, nullptr));
        QVERIFY(length > 1024);
        QCOMPARE(buffer, QByteArray(1024, ' '));
        layer.InternetCloseHandle(session);
    }

    void whatGoesOnTheWire_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("no user") << QByteArray() << QByteArray();
        // Basic authentication carries user, colon and password in base64.
        QTest::newRow("user and password")
            << QByteArray("ann") << QByteArray("Basic " + QByteArray("ann:pw").toBase64());
    }
    void whatGoesOnTheWire() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, authorization);
        CaptureServer server;
        const InternetHandle session = openSession();
        // The password is passed in both rows, so the first row shows that a password without a
        // user sends no Authorization header.
        const InternetHandle request = headRequest(session, server.hostPort(), "/info?x=1",
                                                   user.isEmpty() ? nullptr : user.constData(), "pw");
        QVERIFY(layer.HttpSendRequest(request, nullptr, 0, nullptr, 0));
        const QByteArray url = "http://" + server.hostPort() + "/body";
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        QVERIFY(file);
        QCOMPARE(readAll(layer, file), QByteArray("captured\r\n"));
        layer.InternetCloseHandle(session);

        const QList<CaptureServer::Request> requests = server.requests();
        QCOMPARE(requests.size(), 2);
        const CaptureServer::Request& head = requests[0];
        QCOMPARE(head.method, QByteArray("HEAD"));
        QCOMPARE(head.target, QByteArray("/info?x=1"));
        QCOMPARE(head.version, QByteArray("HTTP/1.0"));
        // An HTTP/1.0 connection closes after the answer unless the client asks to keep it, so
        // reuse depends on this header.
        QCOMPARE(head.headers.value("connection"), QByteArray("Keep-Alive"));
        QCOMPARE(head.headers.value("pragma"), QByteArray("no-cache"));
        QCOMPARE(head.headers.value("user-agent"), QByteArray("pellory-test"));
        // value() gives an empty array for an absent header, which is what the row without a user
        // expects.
        QCOMPARE(head.headers.value("authorization"), authorization);
        const CaptureServer::Request& get = requests[1];
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.target, QByteArray("/body"));
        QCOMPARE(get.headers.value("user-agent"), QByteArray("pellory-test"));
        // The user was given to the connection handle, while this GET was opened on the session,
        // so it must not inherit the credentials.
        QVERIFY(!get.headers.contains("authorization"));
    }

    // Once the program's own service is installed, the first request of every exchange with its host and port
    // carries its secret: the HEAD, the GET and the first hop of a redirect, but not the hop a redirect leads
    // to, a request by another name or to another server; once it is removed, no request does.
    void ownServiceAloneGetsItsSecret() {
        CaptureServer own;
        CaptureServer other;
        const QByteArray secret(64, 'f');
        const QByteArray bearer = "Bearer " + secret;
        DefaultCurlLayer().setOwnService("127.0.0.1", std::uint16_t(own.port()), secret);
        const InternetHandle session = openSession();
        QVERIFY(layer.HttpSendRequest(headRequest(session, own.hostPort(), "/info"), nullptr, 0, nullptr, 0));
        const QByteArray elsewhere = "http://" + other.hostPort() + "/elsewhere";
        // These five URLs make seven requests, since each of the two redirects adds a hop. With
        // "/info" before and "/after" behind them there are nine: seven at own and two at other.
        for (const QByteArray& url :
             {"http://" + own.hostPort() + "/body", "http://" + own.hostPort() + "/moved/302/1",
              "http://" + own.hostPort() + "/moved-to/302?" + elsewhere,
              "http://localhost:" + QByteArray::number(own.port()) + "/by-name",
              "http://" + other.hostPort() + "/direct"}) {
            const InternetHandle file = layer.InternetOpenUrl(session, url.constData(), nullptr, 0, 0, 0);
            QVERIFY2(file, url.constData());
            // The plain text at the end shows that a redirect was followed to its last hop.
            QCOMPARE(readAll(layer, file), QByteArray("captured\r\n"));
        }
        DefaultCurlLayer().clearOwnService();
        const QByteArray after = "http://" + own.hostPort() + "/after";
        // The handle is not kept; closing the session ends it.
        QVERIFY(layer.InternetOpenUrl(session, after.constData(), nullptr, 0, 0, 0));
        layer.InternetCloseHandle(session);

        using Seen = QList<QPair<QByteArray, QByteArray>>; // each request's target and Authorization
        // The server stores a request before it answers, so by now each one is in its list.
        const auto seen = [](const CaptureServer& server) {
            Seen targets;
            for (const CaptureServer::Request& request : server.requests()) {
                targets.append({request.target, request.headers.value("authorization")});
            }
            return targets;
        };
        // Comparing whole lists also catches an extra, missing or reordered request. An empty
        // second value means that no Authorization header came.
        QCOMPARE(seen(own), (Seen{{"/info", bearer},
                                  {"/body", bearer},
                                  {"/moved/302/1", bearer},
                                  {"/moved/302/0", {}},
                                  {"/moved-to/302?" + elsewhere, bearer},
                                  {"/by-name", {}},
                                  {"/after", {}}}));
        QCOMPARE(seen(other), (Seen{{"/elsewhere", {}}, {"/direct", {}}}));
    }

    void proxies_data() {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("environment");
        QTest::addColumn<bool>("viaProxy");
        QTest::addColumn<QByteArray>("url");
        // Through a proxy the host is never looked up; asked directly, a port nothing listens on refuses at
        // once, where a name the resolver cannot answer could hang the lookup.
        QTest::newRow("named proxy") << INTERNET_OPEN_TYPE_PROXY << true << false << true
                                     << QByteArray("http://pellory.invalid/q");
        QTest::newRow("preconfigured uses the environment") << INTERNET_OPEN_TYPE_PRECONFIG << false << true
                                                            << true << QByteArray("http://pellory.invalid/q");
        QTest::newRow("direct ignores the environment")
            << INTERNET_OPEN_TYPE_DIRECT << false << true << false << QByteArray("http://127.0.0.1:1/q");
    }
    void proxies() {
        QFETCH(int, access);
        QFETCH(bool, named);
        QFETCH(bool, environment);
        QFETCH(bool, viaProxy);
        QFETCH(QByteArray, url);
        TestSettings restore;
        DefaultCurlLayer().setTimeouts(5s, 5s);
        CaptureServer proxy;
        const QByteArray proxyText = proxy.hostPort();
        const QByteArray savedProxy = qgetenv("http_proxy");
        const QByteArray savedNoProxy = qgetenv("no_proxy");
        qunsetenv("no_proxy");
        if (environment) {
            qputenv("http_proxy", "http://" + proxyText);
        } else {
            qunsetenv("http_proxy");
        }
        const InternetHandle session =
            layer.InternetOpen(nullptr, access, named ? proxyText.constData() : nullptr, nullptr, 0);
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        layer.InternetCloseHandle(session);
        qputenv("http_proxy", savedProxy);
        qputenv("no_proxy", savedNoProxy);
        QCOMPARE(file != 0, viaProxy);
        const QList<CaptureServer::Request> requests = proxy.requests();
        QCOMPARE(requests.size(), viaProxy ? 1 : 0);
        if (viaProxy) {
            QCOMPARE(requests[0].target, url);
        }
    }

    void badServerTextFailsWhenSent_data() {
        QTest::addColumn<QByteArray>("server");
        QTest::newRow("scheme left in") << QByteArray("HTTP:");
        QTest::newRow("user information") << QByteArray("ann@127.0.0.1");
        // The largest port is 65535.
        QTest::newRow("port out of range") << QByteArray("127.0.0.1:70000");
        QTest::newRow("empty") << QByteArray("");
    }
    void badServerTextFailsWhenSent() {
        QFETCH(QByteArray, server);
        const InternetHandle session = openSession();
        const InternetHandle request = headRequest(session, server, "/x");
        // Bad server text is not reported while the handles are made; the send is the first call
        // to fail.
        QVERIFY(request);
        QVERIFY(!layer.HttpSendRequest(request, nullptr, 0, nullptr, 0));
        std::uint32_t length = 16;
        char buffer[16];
        // No answer ever came, so there is no status to query, although the handle is still open.
        QVERIFY(!layer.HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE, buffer, &length, nullptr));
        layer.InternetCloseHandle(session);
    }

    void quoteCostsTwoRequestsOnOneConnection() {
        QuoteServer server;
        QTemporaryDir dir;
        server.resetStats();
        // Each round uses a new downloader and makes one HEAD and one GET, so three rounds come to
        // three of each. The single connection counted at the end shows that the layer keeps it
        // open across downloaders, even after Disconnect and CancelDownload.
        for (int quote = 0; quote < 3; ++quote) {
            clsDownloader d;
            d.setUrl(server.quoteUrl("ABC"));
            d.setLocalFile(dir.filePath("q.csv"));
            d.StartDownload();
            QVERIFY(d.DataReturn().startsWith("\"ABC\""));
            d.Disconnect();
            d.CancelDownload();
        }
        const QMap<QString, qint64> stats = server.stats();
        QCOMPARE(stats.value("heads"), 3);
        QCOMPARE(stats.value("gets"), 3);
        QCOMPARE(stats.value("connections"), 1);
    }

    void seekAsksForARange() {
        QuoteServer server({"--fault", "size:5000"});
        server.resetStats();
        const InternetHandle session = openSession();
        const QByteArray url = server.quoteUrl("R").toLatin1();
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        // The file is still at position 0, so moving 3000 from the current position lands on 3000.
        QCOMPARE(layer.InternetSetFilePointer(file, 3000, nullptr, FILE_CURRENT, 0), 3000);
        // What remains are the bytes from 3000 to 4999, 2000 in all.
        QCOMPARE(readAll(layer, file), QuoteServer::sizeBody(5000).mid(3000));
        // Moving backwards is refused with -1.
        QCOMPARE(layer.InternetSetFilePointer(file, -1, nullptr, FILE_CURRENT, 0), -1);
        layer.InternetCloseHandle(session);
    }

    void seekSkipsWhenTheServerIgnoresTheRange() {
        QuoteServer server({"--fault", "no-blank-after-colon"});
        const InternetHandle session = openSession();
        const QByteArray url = server.quoteUrl("S").toLatin1();
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        // The seek still reports 10: with no range from the server, the layer has to read and drop
        // the first ten bytes itself.
        QCOMPARE(layer.InternetSetFilePointer(file, 10, nullptr, FILE_CURRENT, 0), 10);
        const QByteArray rest = readAll(layer, file);
        QVERIFY(rest.endsWith("\r\n"));
        // The full body starts with the quoted symbol, so a rest without it shows that the start
        // was really skipped.
        QVERIFY(!rest.startsWith("\"S\""));
        // The body has been read to its end, so there is nothing left to skip.
        QCOMPARE(layer.InternetSetFilePointer(file, 5, nullptr, FILE_CURRENT, 0), -1);
        layer.InternetCloseHandle(session);
    }

    void seekPastTheEndFails() {
        QuoteServer server({"--fault", "size:100"});
        const InternetHandle session = openSession();
        const QByteArray url = server.quoteUrl("E").toLatin1();
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        // Position 200 lies beyond the 100 bytes of the body, and the seek has to say so rather
        // than stop at the end.
        QCOMPARE(layer.InternetSetFilePointer(file, 200, nullptr, FILE_CURRENT, 0), -1);
        layer.InternetCloseHandle(session);
    }

    void largeBodyArrivesWhole() {
        QuoteServer server({"--fault", "size:3000000"});
        const InternetHandle session = openSession();
        const QByteArray url = server.quoteUrl("L").toLatin1();
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        // Left alone for a while the transfer pauses instead of buffering the whole body.
        for (int i = 0; i < 50; ++i) {
            PumpMessages();
        }
        bool ok = false;
        QCOMPARE(readAll(layer, file, &ok), QuoteServer::sizeBody(3000000));
        QVERIFY(ok);
        layer.InternetCloseHandle(session);
    }

    void brokenBodiesFailTheRead_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("short body") << "short-body";
        QTest::newRow("reset") << "reset";
    }
    void brokenBodiesFailTheRead() {
        QFETCH(QString, fault);
        QuoteServer server({"--fault", fault});
        const InternetHandle session = openSession();
        const QByteArray url = server.quoteUrl("B").toLatin1();
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        // The headers arrive intact, so the open succeeds and only the reads can reveal the fault.
        QVERIFY(file);
        // Starts as true so that the false checked below can only come from a failed read. A body
        // cut short must not pass for a complete one.
        bool ok = true;
        readAll(layer, file, &ok);
        QVERIFY(!ok);
        layer.InternetCloseHandle(session);
    }

    void silentServerEndsTheCall() {
        TestSettings restore;
        // Short limits let the test see the layer give up by itself; with the defaults it would
        // wait many seconds for each call.
        DefaultCurlLayer().setTimeouts(1s, 300ms);
        QuoteServer server({"--fault", "hang"});
        const InternetHandle session = openSession();
        const QByteArray url = server.quoteUrl("H").toLatin1();
        // The server never answers, so the open has to return 0 instead of a handle without a
        // response.
        QCOMPARE(
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0),
            InternetHandle(0));
        // The HEAD path waits for its answer separately from the open above and has to end as
        // well.
        const InternetHandle request = headRequest(session, server.hostPort().toLatin1(), QuotePath);
        QVERIFY(!layer.HttpSendRequest(request, nullptr, 0, nullptr, 0));
        layer.InternetCloseHandle(session);
    }

    void bodyThatStallsEndsTheRead() {
        TestSettings restore;
        DefaultCurlLayer().setTimeouts(5s, 300ms);
        QuoteServer server({"--fault", "drip:5000"});
        const InternetHandle session = openSession();
        const QByteArray url = server.quoteUrl("D").toLatin1();
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        QVERIFY(file);
        bool ok = true;
        // Data comes so slowly that the 300 ms limit ends the read with one byte at most, and the
        // end counts as a failure.
        QVERIFY(readAll(layer, file, &ok).size() < 2);
        QVERIFY(!ok);
        layer.InternetCloseHandle(session);
    }

    void closingFromThePumpEndsTheWait_data() {
        QTest::addColumn<bool>("closeSession");
        QTest::newRow("the session") << true;
        QTest::newRow("the opened url") << false;
    }
    void closingFromThePumpEndsTheWait() {
        QFETCH(bool, closeSession);
        TestSettings restore;
        QuoteServer server({"--fault", "drip:200"});
        const InternetHandle session = openSession();
        const QByteArray url = server.quoteUrl("C").toLatin1();
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        QVERIFY(file);
        int pumps = 0;
        SetPumpHook([&] {
            if (++pumps == 3) {
                layer.InternetCloseHandle(closeSession ? session : file);
            }
        });
        char chunk[2048];
        std::uint32_t got = 0;
        QVERIFY(!layer.InternetReadFile(file, chunk, sizeof chunk, &got));
        QCOMPARE(got, 0u);
        QCOMPARE(pumps, 3);
        QVERIFY(!layer.InternetReadFile(file, chunk, sizeof chunk, &got));
        QVERIFY(!layer.InternetCloseHandle(file));
        layer.InternetCloseHandle(session);
    }

    void closingTheSessionEndsAnOpenInProgress() {
        TestSettings restore;
        QuoteServer server({"--delay", "3000"});
        const InternetHandle session = openSession();
        const QByteArray url = server.quoteUrl("W").toLatin1();
        int pumps = 0;
        SetPumpHook([&] {
            if (++pumps == 3) {
                layer.InternetCloseHandle(session);
            }
        });
        QCOMPARE(
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0),
            InternetHandle(0));
        QCOMPARE(pumps, 3);
    }

    void transferNestedInsideAWait() {
        TestSettings restore;
        QuoteServer slow({"--fault", "drip:20"});
        QuoteServer quick({"--fault", "size:5000"});
        QTemporaryDir dir;
        const InternetHandle session = openSession();
        const QByteArray url = slow.quoteUrl("N").toLatin1();
        const InternetHandle file =
            layer.InternetOpenUrl(session, url.constData(), nullptr, 0, INTERNET_FLAG_EXISTING_CONNECT, 0);
        QVERIFY(file);
        QString nested;
        SetPumpHook([&] {
            if (!nested.isEmpty()) {
                return;
            }
            nested = "running";
            clsDownloader inner;
            inner.setUrl(quick.quoteUrl("Q"));
            inner.setLocalFile(dir.filePath("inner.bin"));
            EventLog log(inner);
            inner.StartDownload();
            nested = log.events.last();
        });
        bool ok = false;
        const QByteArray body = readAll(layer, file, &ok);
        QVERIFY(ok);
        QVERIFY(body.startsWith("\"N\""));
        QCOMPARE(nested, QString("complete"));
        QFile inner(dir.filePath("inner.bin"));
        QVERIFY(inner.open(QIODevice::ReadOnly));
        QCOMPARE(inner.readAll(), QuoteServer::sizeBody(5000));
        layer.InternetCloseHandle(session);
    }
};

PELLORY_TEST_MAIN(test_curllayer, TestCurlLayer, QCoreApplication)
#include "test_curllayer.moc"
