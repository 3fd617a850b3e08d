#include "common/Errors.h"
#include "downloader/clsDownloader.h"
#include "tests/downloader/EventLog.h"
#include "tests/downloader/RecordingLayer.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <limits>
#include <system_error>

namespace {

// Carries neither port nor credentials, so the expected InternetConnect call has 0 and two nulls
// in their places. The query string stays part of the path that goes to HttpOpenRequest.
const QString Url = "http://quotes.example/download/quotes.csv?s=ABC";

// The information request as it looks on a new layer once session 1 is open: 2 is the connection
// and 3 the request. The request is closed before the connection it was opened on. The handle
// numbers hold only if nothing but the session was opened earlier.
const QStringList InformationCalls = {
    "InternetConnect(1, \"quotes.example\", 0, null, null, 3, 0, 0)",
    "HttpOpenRequest(2, \"HEAD\", \"/download/quotes.csv?s=ABC\", \"HTTP/1.0\", null, null, 0x80000000, 0)",
    "HttpSendRequest(3, null, 0, null, 0)",
    "HttpQueryInfo(3, 22, 1024, 0)",
    "InternetCloseHandle(3)",
    "InternetCloseHandle(2)",
};

} // namespace

class TestDownloaderCalls : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Only joins the name to the temporary folder. Nothing is created, so a name with a folder in
    // it, such as "no/such/dir.csv", gives a path that cannot be opened.
    QString file(const QString& name) const { return dir_.filePath(name); }

private slots:
    // The starting values differ from those of an answer that lacks the headers: size 0 and an
    // empty date here, against -1 and "Not Available" after such an answer. Building the object
    // makes no network call either.
    void freshObjectDefaults() {
        RecordingLayer layer;
        clsDownloader d(layer);
        QCOMPARE(d.FileExists(), false);
        QCOMPARE(d.LastModified(), QString());
        QCOMPARE(d.FileSize(), 0);
        QCOMPARE(d.DataReturn(), QString());
        QCOMPARE(d.ConnectType(), qint32(clsDownloader::ConnectPreconfigured));
        QVERIFY(!d.LocalFile().isValid());
        QVERIFY(layer.calls.isEmpty());
    }

    // Ports are signed 16-bit values that are stored unchecked, so -5 comes back as it went in and
    // 32767 is the largest that fits. LocalFile takes a variant of another type, here the number
    // 42; turning it into text is left to the transfer.
    void settersStoreAndGettersReturn() {
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setPort(-5);
        d.setProxyPort(32767);
        d.setProxyUser("pu");
        d.setProxyPassword("pp");
        d.setDataReturn("kept");
        d.setLocalFile(42);
        QCOMPARE(d.Port(), qint16(-5));
        QCOMPARE(d.ProxyPort(), qint16(32767));
        QCOMPARE(d.ProxyUser(), QString("pu"));
        QCOMPARE(d.ProxyPassword(), QString("pp"));
        QCOMPARE(d.DataReturn(), QString("kept"));
        QCOMPARE(d.LocalFile(), QVariant(42));
        QVERIFY(layer.calls.isEmpty());
    }

    void openSession_data() {
        QTest::addColumn<int>("connectType");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("proxyServer");
        QTest::addColumn<int>("proxyPort");
        QTest::addColumn<QString>("expected");
        QTest::newRow("preconfigured") << int(clsDownloader::ConnectPreconfigured) << ""
                                       << "proxy" << 8080 << "InternetOpen(null, 0, null, null, 0)";
        QTest::newRow("agent") << int(clsDownloader::ConnectPreconfigured) << "Brindlow"
                               << "" << 0 << "InternetOpen(\"Brindlow\", 0, null, null, 0)";
        QTest::newRow("named proxy") << int(clsDownloader::ConnectThroughProxy) << ""
                                     << "proxy.example" << 8080
                                     << "InternetOpen(null, 3, \"proxy.example:8080\", null, 0)";
        QTest::newRow("empty proxy") << int(clsDownloader::ConnectThroughProxy) << ""
                                     << "" << 0 << "InternetOpen(null, 3, \":0\", null, 0)";
        QTest::newRow("negative proxy port") << int(clsDownloader::ConnectThroughProxy) << ""
                                             << "p" << -1 << "InternetOpen(null, 3, \"p:-1\", null, 0)";
        QTest::newRow("direct") << int(clsDownloader::ConnectDirect) << "A"
                                << "proxy" << 8080 << "InternetOpen(\"A\", 1, null, null, 0)";
        QTest::newRow("other type") << 5 << ""
                                    << "" << 0 << "";
        QTest::newRow("negative type") << -1 << ""
                                       << "" << 0 << "";
    }
    void openSession() {
        QFETCH(int, connectType);
        QFETCH(QString, agent);
        QFETCH(QString, proxyServer);
        QFETCH(int, proxyPort);
        QFETCH(QString, expected);
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setConnectType(connectType);
        d.setBrowserTag(agent);
        d.setProxyServer(proxyServer);
        d.setProxyPort(qint16(proxyPort));
        d.setProxyUser("nobody");
        d.setProxyPassword("secret");
        d.setUrl(Url);
        d.RequestInformation();
        const QString first = layer.calls.value(0);
        if (expected.isEmpty()) {
            QVERIFY(first.startsWith("InternetConnect(0, "));
        } else {
            QCOMPARE(first, expected);
        }
    }

    void requestInformationCalls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QString>("openRequest");
        QTest::newRow("host and path")
            << "http://127.0.0.1:8765/q?s=A"
            << ""
            << ""
            << "InternetConnect(1, \"127.0.0.1:8765\", 0, null, null, 3, 0, 0)"
            << "HttpOpenRequest(2, \"HEAD\", \"/q?s=A\", \"HTTP/1.0\", null, null, 0x80000000, 0)";
        // With no slash after the host there is no object name, and the call gets null rather than
        // an empty string or "/".
        QTest::newRow("no path")
            << "http://example.com"
            << ""
            << ""
            << "InternetConnect(1, \"example.com\", 0, null, null, 3, 0, 0)"
            << "HttpOpenRequest(2, \"HEAD\", null, \"HTTP/1.0\", null, null, 0x80000000, 0)";
        QTest::newRow("credentials")
            << "http://h/p"
            << "ann"
            << "pw"
            << "InternetConnect(1, \"h\", 0, \"ann\", \"pw\", 3, 0, 0)"
            << "HttpOpenRequest(2, \"HEAD\", \"/p\", \"HTTP/1.0\", null, null, 0x80000000, 0)";
        // The user name decides whether credentials are sent. With a user, an empty password goes
        // out as an empty string, not as null.
        QTest::newRow("user without password")
            << "http://h/p"
            << "ann"
            << ""
            << "InternetConnect(1, \"h\", 0, \"ann\", \"\", 3, 0, 0)"
            << "HttpOpenRequest(2, \"HEAD\", \"/p\", \"HTTP/1.0\", null, null, 0x80000000, 0)";
        // A password alone is dropped: both credential arguments are null.
        QTest::newRow("password without user")
            << "http://h/p"
            << ""
            << "pw"
            << "InternetConnect(1, \"h\", 0, null, null, 3, 0, 0)"
            << "HttpOpenRequest(2, \"HEAD\", \"/p\", \"HTTP/1.0\", null, null, 0x80000000, 0)";
    }
    void requestInformationCalls() {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, connect);
        QFETCH(QString, openRequest);
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setUrl(url);
        d.setSiteUser(user);
        d.setSitePassword(password);
        // Set to show that the Port property does not reach InternetConnect, whose port argument
        // remains 0 in every row.
        d.setPort(8080);
        d.RequestInformation();
        const QStringList expected = {"InternetOpen(null, 0, null, null, 0)",
                                      connect,
                                      openRequest,
                                      "HttpSendRequest(3, null, 0, null, 0)",
                                      "HttpQueryInfo(3, 22, 1024, 0)",
                                      "InternetCloseHandle(3)",
                                      "InternetCloseHandle(2)"};
        QCOMPARE(layer.calls, expected);
        // Splitting the URL for the calls must leave the property as the caller set it.
        QCOMPARE(d.Url(), url);
        // Called by itself before any transfer, it leaves the session for the next one.
        QCOMPARE(layer.open, QSet<InternetHandle>{1});
    }

    // Header names match in any letter case, but the value counts only after a colon and a blank:
    // "Content-Length:512" is treated as absent and gives -1. A header that is present with
    // nothing after the blank gives an empty date, not "Not Available".
    void headerParsing_data() {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("lastModified");
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<bool>("fileExists");
        const QString date = "Tue, 15 Nov 1994 08:12:31 GMT";
        QTest::newRow("usual case") << QByteArray("HTTP/1.1 200 OK\r\nLast-Modified: " + date.toLatin1() +
                                                  "\r\nContent-Length: 512\r\n")
                                    << date << 512 << true;
        QTest::newRow("lower case") << QByteArray(
                                           "HTTP/1.1 200 OK\r\nlast-modified: x y\r\ncontent-length: 512\r\n")
                                    << "x y" << 512 << true;
        QTest::newRow("upper case")
            << QByteArray("HTTP/1.1 200 OK\r\nLAST-MODIFIED: MiXeD\r\nCONTENT-LENGTH: 512\r\n") << "MiXeD"
            << 512 << true;
        QTest::newRow("no blank after colon")
            << QByteArray("HTTP/1.1 200 OK\r\nLast-Modified:x\r\nContent-Length:512\r\n") << "Not Available"
            << -1 << true;
        QTest::newRow("neither") << QByteArray("HTTP/1.1 200 OK\r\nServer: s\r\n") << "Not Available" << -1
                                 << true;
        // Searching stops at the first match, so 7 is kept and the later 9 is ignored.
        QTest::newRow("first one counts")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Length: 9\r\n") << "Not Available"
            << 7 << true;
        // Blanks around the digits are dropped before conversion, so "  77 " with its padding
        // still becomes 77.
        QTest::newRow("blanks around the number")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:  77 \r\n") << "Not Available" << 77 << true;
        QTest::newRow("empty value") << QByteArray("HTTP/1.1 200 OK\r\nLast-Modified: \r\n") << "" << -1
                                     << true;
        QTest::newRow("404 File Not Found")
            << QByteArray("HTTP/1.1 404 File Not Found\r\nContent-Length: 3\r\n") << "Not Available" << 3
            << false;
        // In these rows FileExists turns false only for the exact status text "HTTP/1.1 404 File
        // Not Found". Another reason phrase, version 1.0 or a 500 leaves it true, so callers
        // cannot read it as a general success flag.
        QTest::newRow("404 other reason")
            << QByteArray("HTTP/1.1 404 Not Found\r\n") << "Not Available" << -1 << true;
        QTest::newRow("404 version 1.0")
            << QByteArray("HTTP/1.0 404 File Not Found\r\n") << "Not Available" << -1 << true;
        QTest::newRow("500") << QByteArray("HTTP/1.1 500 Internal Server Error\r\n") << "Not Available" << -1
                             << true;
    }
    // QTEST compares each getter with the row's column of the given name, which is why the
    // expected columns are not fetched here.
    void headerParsing() {
        QFETCH(QByteArray, headers);
        RecordingLayer layer;
        layer.rawHeaders = headers;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.RequestInformation();
        QTEST(d.LastModified(), "lastModified");
        QTEST(d.FileSize(), "fileSize");
        QTEST(d.FileExists(), "fileExists");
    }

    // A length that is present but unreadable is an error, unlike a missing one, which gives -1.
    // 2147483648 is one more than the largest signed 32-bit value, 2147483647.
    void contentLengthThatIsNoNumberFails_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("letters") << QByteArray("abc");
        QTest::newRow("past 32 bits") << QByteArray("2147483648");
        QTest::newRow("fraction") << QByteArray("1.5");
        QTest::newRow("nothing") << QByteArray("");
    }
    void contentLengthThatIsNoNumberFails() {
        QFETCH(QByteArray, value);
        RecordingLayer layer;
        layer.rawHeaders =
            "HTTP/1.1 404 File Not Found\r\nLast-Modified: then\r\nContent-Length: " + value + "\r\n";
        clsDownloader d(layer);
        d.setUrl(Url);
        QVERIFY_THROWS_EXCEPTION(ConversionError, d.RequestInformation());
        // The date is stored before the length is converted, so it survives the exception, while
        // FileSize keeps its starting 0. FileExists is false both by default and by the 404 status
        // in these headers.
        QCOMPARE(d.LastModified(), QString("then"));
        QCOMPARE(d.FileSize(), 0);
        QCOMPARE(d.FileExists(), false);
        // The request and connection of the call do not outlive it, even on an error.
        QCOMPARE(layer.open, QSet<InternetHandle>{1});
    }

    // Only these status texts are tried: "200" means the file exists, while "404" and an empty
    // text mean it does not.
    void failedHeaderQueryAsksForTheStatus_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("200") << QByteArray("200") << true;
        QTest::newRow("404") << QByteArray("404") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void failedHeaderQueryAsksForTheStatus() {
        QFETCH(QByteArray, status);
        RecordingLayer layer;
        // 2000 bytes do not fit the 1024-byte buffer offered for the headers, so the first query
        // fails and the downloader falls back to asking for the status code alone.
        layer.rawHeaders = QByteArray(2000, 'x');
        layer.statusCode = status;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.RequestInformation();
        QTEST(d.FileExists(), "fileExists");
        // With no headers to search, both properties take the same values as for an answer that
        // lacks those headers.
        QCOMPARE(d.LastModified(), QString("Not Available"));
        QCOMPARE(d.FileSize(), -1);
        // The second query gets the buffer's own size again, not the size the first one asked for.
        QCOMPARE(layer.calls.mid(4, 2),
                 QStringList({"HttpQueryInfo(3, 22, 1024, 0)", "HttpQueryInfo(3, 19, 1024, 0)"}));
    }

    // Both the header query and the status query fail here, leaving no status to convert. The
    // exception leaves StartDownload before the URL is opened, so no signal is sent and FileSize
    // keeps its starting 0.
    void failedStatusQueryFails() {
        RecordingLayer layer;
        layer.rawHeaders.reset();
        layer.statusCode.reset();
        clsDownloader d(layer);
        d.setUrl(Url);
        EventLog log(d);
        QVERIFY_THROWS_EXCEPTION(ConversionError, d.StartDownload());
        QVERIFY(log.events.isEmpty());
        QCOMPARE(d.FileSize(), 0);
        QVERIFY(!layer.calls.join(' ').contains("InternetOpenUrl"));
    }

    // With no request handle there are no headers to take in, so the properties hold their
    // starting values instead of changing to -1 and "Not Available".
    void noRequestHandleKeepsTheProperties() {
        RecordingLayer layer;
        layer.sessionFails = true;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.RequestInformation();
        QCOMPARE(d.FileSize(), 0);
        QCOMPARE(d.LastModified(), QString());
        QCOMPARE(layer.calls.size(), 3);
        // The information counts as requested: the transfer does not ask again.
        layer.calls.clear();
        EventLog log(d);
        d.StartDownload();
        // A new session is tried because none is held. The URL is then opened with handle 0,
        // fails, and the layer is asked for its last response before the error signal goes out.
        QCOMPARE(layer.calls, QStringList({"InternetOpen(null, 0, null, null, 0)",
                                           "InternetOpenUrl(0, \"" + Url + "\", null, 0, 0x20000000, 0)",
                                           "InternetGetLastResponseInfo(256)"}));
        QCOMPARE(log.events, QStringList{"error Could not find Url"});
    }

    // Allowances set on the object go to each session it opens; none set, no option call.
    void allowancesGoToTheSession() {
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setConnectTimeout(1000);
        d.setReceiveTimeout(3000);
        d.RequestInformation();
        // The options must follow InternetOpen at once and carry its handle, so that they are in
        // force before the connection is made. Option 2 takes the connect allowance and option 6
        // the receive allowance.
        QCOMPARE(layer.calls.mid(0, 3),
                 QStringList({"InternetOpen(null, 0, null, null, 0)", "InternetSetOption(1, 2, 1000)",
                              "InternetSetOption(1, 6, 3000)"}));
    }

    // A network call that fails leaves the layer's own words for it; a new transfer forgets them.
    void failedCallSaysWhy() {
        RecordingLayer layer;
        layer.openUrlFails = true;
        layer.lastError = ERROR_INTERNET_CANNOT_CONNECT;
        layer.lastErrorText = "Connection refused";
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("why.csv"));
        d.StartDownload();
        QCOMPARE(d.TransportError(), "Connection refused");
        QCOMPARE(d.TransportErrorCode(), ERROR_INTERNET_CANNOT_CONNECT);
        // The information request has already run by now, yet StatusLine is empty: it is filled
        // from the headers of the opened URL, and that opening failed.
        QCOMPARE(d.StatusLine(), QString());

        // The same object is used again on purpose, since only a second transfer can show that the
        // old error text and code are cleared.
        layer.openUrlFails = false;
        d.StartDownload();
        QCOMPARE(d.TransportError(), QString());
        QCOMPARE(d.TransportErrorCode(), 0u);
        QCOMPARE(d.StatusLine(), "HTTP/1.1 200 OK");
    }

    // Follows one whole transfer: session 1, the information request on 2 and 3, then the URL on
    // 4. The first read brings the five bytes of "hello", the second brings none and ends the
    // loop. Progress is signalled after each of them with the running total, hence 5 twice. The
    // URL handle is closed before its session.
    void transferCalls() {
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("calls.csv"));
        EventLog log(d);
        d.StartDownload();
        QStringList expected = {"InternetOpen(null, 0, null, null, 0)"};
        expected += InformationCalls;
        expected += QStringList{"InternetOpenUrl(1, \"" + Url + "\", null, 0, 0x20000000, 0)",
                                "HttpQueryInfo(4, 22, 1024, 0, filled)",
                                "InternetReadFile(4, 2048)",
                                "InternetReadFile(4, 2048)",
                                "InternetCloseHandle(4)",
                                "InternetCloseHandle(1)"};
        QCOMPARE(layer.calls, expected);
        QCOMPARE(log.events, QStringList({"progress 5", "progress 5", "complete"}));
        QVERIFY(layer.open.isEmpty());
        QCOMPARE(d.DataReturn(), QString("hello"));
        QCOMPARE(d.FileSize(), 5);
        QCOMPARE(d.StatusLine(), "HTTP/1.1 200 OK");
        QCOMPARE(d.TransportError(), QString());

        // A second transfer opens a new session and skips the information request.
        layer.calls.clear();
        // Handle numbers carry on from the first transfer, so the session is 5 and the URL is 6.
        // No InternetConnect or HEAD request appears between them.
        d.StartDownload();
        QCOMPARE(layer.calls, QStringList({"InternetOpen(null, 0, null, null, 0)",
                                           "InternetOpenUrl(5, \"" + Url + "\", null, 0, 0x20000000, 0)",
                                           "HttpQueryInfo(6, 22, 1024, 0, filled)",
                                           "InternetReadFile(6, 2048)", "InternetReadFile(6, 2048)",
                                           "InternetCloseHandle(6)", "InternetCloseHandle(5)"}));

        // Called by itself after a transfer, the information request closes the session it opened.
        layer.calls.clear();
        d.RequestInformation();
        // The session is opened first and so gets 7, the next free number. Its close comes last,
        // after those of the connection and request opened on it.
        QCOMPARE(layer.calls.last(), QString("InternetCloseHandle(7)"));
        QVERIFY(layer.open.isEmpty());
    }

    // failingRead counts reads from 0, and -1 means none fails. With 1 the first read still
    // delivers "hello" and its progress signal, then the second ends in the error. A URL that
    // cannot be opened leaves session 1 open, while a failed read closes everything.
    void transferEnds_data() {
        QTest::addColumn<bool>("openUrlFails");
        QTest::addColumn<int>("failingRead");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QList<InternetHandle>>("leftOpen");
        QTest::newRow("complete") << false << -1 << QStringList{"progress 5", "progress 5", "complete"}
                                  << QList<InternetHandle>{};
        QTest::newRow("could not find the url")
            << true << -1 << QStringList{"error Could not find Url"} << QList<InternetHandle>{1};
        QTest::newRow("read failure")
            << false << 1 << QStringList{"progress 5", "error Could not read Url"} << QList<InternetHandle>{};
    }
    void transferEnds() {
        QFETCH(bool, openUrlFails);
        QFETCH(int, failingRead);
        QFETCH(QList<InternetHandle>, leftOpen);
        RecordingLayer layer;
        layer.openUrlFails = openUrlFails;
        layer.failingRead = failingRead;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("ends.csv"));
        // All rows share this name and folder. Without the removal, the file written by the
        // "complete" row would still be there when the next row checks that a failed opening
        // creates none.
        QFile::remove(file("ends.csv"));
        EventLog log(d);
        d.StartDownload();
        QTEST(log.events, "events");
        // Compared as sets, since only which handles remain open matters and not their order.
        QCOMPARE(layer.open, QSet<InternetHandle>(leftOpen.begin(), leftOpen.end()));
        // The local file is opened only once the URL is.
        QCOMPARE(QFile::exists(file("ends.csv")), !openUrlFails);
    }

    // Connect type 5 opens no session, and the caller sees this only as the ordinary URL error. No
    // local file is set, which does not matter because the opening of the URL fails first.
    void missingSessionShowsAsUrlNotFound() {
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setConnectType(5);
        d.setUrl(Url);
        EventLog log(d);
        d.StartDownload();
        QCOMPARE(log.events, QStringList{"error Could not find Url"});
        QCOMPARE(d.FileSize(), 0);
        QCOMPARE(d.LastModified(), QString());
        // The bracket is part of the search text: without it, the InternetOpenUrl call that is
        // made here would match as well.
        QVERIFY(!layer.calls.join(' ').contains("InternetOpen("));
    }

    // The size of the local file is the position to go on from. Ten bytes are held, so the seek
    // goes to 10, and the count starts there too: 10 + 5 gives progress 15, and "hello" is
    // appended to the old digits.
    void resumeSeeksPastTheBytesHeld() {
        RecordingLayer layer;
        const QString path = file("resume.csv");
        QFile held(path);
        QVERIFY(held.open(QIODevice::WriteOnly | QIODevice::Truncate));
        held.write("0123456789");
        held.close();
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(path);
        EventLog log(d);
        d.ResumeDownload();
        QVERIFY(layer.calls.contains("InternetSetFilePointer(4, 10, null, 1, 0)"));
        QCOMPARE(log.events, QStringList({"progress 15", "progress 15", "complete"}));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(held.readAll(), QByteArray("0123456789hello"));
        held.close();

        // StartDownload starts from the first byte again.
        layer.calls.clear();
        // The file now holds 15 bytes, but a plain start neither seeks nor keeps them, and only
        // the new "hello" remains.
        d.StartDownload();
        QVERIFY(!layer.calls.join(' ').contains("InternetSetFilePointer"));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(held.readAll(), QByteArray("hello"));
    }

    // A failed seek gives two error signals in this order, the specific one and then the general
    // URL error. Unlike a URL that cannot be opened, it leaves no handle open, and the three bytes
    // already held are not touched.
    void failedSeek() {
        RecordingLayer layer;
        layer.seekResult = -1;
        const QString path = file("seek.csv");
        QFile held(path);
        QVERIFY(held.open(QIODevice::WriteOnly | QIODevice::Truncate));
        held.write("abc");
        held.close();
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(path);
        EventLog log(d);
        d.ResumeDownload();
        QCOMPARE(log.events,
                 QStringList({"error Error, while setting position", "error Could not find Url"}));
        QVERIFY(layer.open.isEmpty());
        QCOMPARE(QFileInfo(path).size(), 3);
    }

    // A file that cannot be found counts as zero bytes held, so no seek is made. The URL is opened
    // all the same, and the later failure to open the local file must not leave ResumeDownload as
    // an exception.
    void resumeWithoutLocalFileStartsAtZeroAndKeepsErrors() {
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("missing-dir/none.csv"));
        d.ResumeDownload();
        QVERIFY(!layer.calls.join(' ').contains("InternetSetFilePointer"));
        QVERIFY(layer.calls.join(' ').contains("InternetOpenUrl"));
    }

    void fileErrors_data() {
        QTest::addColumn<QVariant>("localFile");
        QTest::addColumn<bool>("conversion");
        QTest::newRow("empty") << QVariant() << false;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("missing folder") << QVariant(file("no/such/dir.csv")) << false;
        QTest::newRow("not text") << QVariant(QVariantList{1, 2}) << true;
    }
    void fileErrors() {
        QFETCH(QVariant, localFile);
        QFETCH(bool, conversion);
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(localFile);
        EventLog log(d);
        if (conversion) {
            QVERIFY_THROWS_EXCEPTION(ConversionError, d.StartDownload());
        } else {
            QVERIFY_THROWS_EXCEPTION(FileError, d.StartDownload());
        }
        QVERIFY(log.events.isEmpty());
        QCOMPARE(layer.open, QSet<InternetHandle>({1, 4}));
        // ResumeDownload keeps the same failure to itself.
        d.ResumeDownload();
    }

    // The failure a resume keeps to itself is still noted, with its reason, once the net log is switched on.
    void swallowedResumeFailureLeavesItsReason() {
        QLoggingCategory::setFilterRules(QStringLiteral("pellory.net=true"));
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("no/such/dir.csv"));
        // Taken from the C++ library instead of written out, because the wording for ENOENT
        // differs between platforms.
        const QString reason = QString::fromStdString(std::generic_category().message(ENOENT));
        // Has to be registered before the call that logs. Qt Test fails the case if the announced
        // message does not arrive, so this line is the actual check.
        QTest::ignoreMessage(
            QtInfoMsg,
            qPrintable(QStringLiteral("resuming a download failed: cannot open the local file: ") + reason));
        d.ResumeDownload();
        // The filter rules apply to the whole process, so they are cleared to keep the log quiet
        // for the cases that follow.
        QLoggingCategory::setFilterRules(QString());
    }

    // No local file is set, so StartDownload throws with the session and the URL handle still
    // open. The inner block ends the downloader's life while the layer lives on, which lets the
    // final check see that the destructor closed both.
    void releasingTheObjectClosesWhatIsLeft() {
        RecordingLayer layer;
        {
            clsDownloader d(layer);
            d.setUrl(Url);
            QVERIFY_THROWS_EXCEPTION(FileError, d.StartDownload());
            QCOMPARE(layer.open.size(), 2);
        }
        QVERIFY(layer.open.isEmpty());
    }

    // The old file is a thousand times longer than the new content. An exact match with "hello"
    // shows that it was cut off and not merely overwritten at the front.
    void freshTransferReplacesAnOlderLongerFile() {
        RecordingLayer layer;
        const QString path = file("older.csv");
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
        older.write(QByteArray(5000, 'z'));
        older.close();
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(path);
        d.StartDownload();
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("hello"));
    }

    // When the local path is a symbolic link, the transfer throws FileError, and the file the link
    // points to keeps its eight bytes.
    void plantedLinkIsNotFollowed() {
        RecordingLayer layer;
        const QString target = file("target.txt");
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly | QIODevice::Truncate));
        victim.write("precious");
        victim.close();
        const QString link = file("link.csv");
        // QFile::link fails if the link name already exists, so any leftover is removed first.
        QFile::remove(link);
        QVERIFY(QFile::link(target, link));
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(link);
        QVERIFY_THROWS_EXCEPTION(FileError, d.StartDownload());
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QCOMPARE(victim.readAll(), QByteArray("precious"));
    }

    // The first read brings nothing, so there is one progress signal with 0 and then completion.
    // DataReturn is not cleared when a transfer starts and keeps its earlier value if no data
    // arrives, but the local file is created, empty.
    void emptyResourceKeepsDataReturn() {
        RecordingLayer layer;
        layer.chunks.clear();
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("empty.csv"));
        QFile::remove(file("empty.csv"));
        d.setDataReturn("before");
        EventLog log(d);
        d.StartDownload();
        QCOMPARE(log.events, QStringList({"progress 0", "complete"}));
        QCOMPARE(d.DataReturn(), QString("before"));
        QVERIFY(QFile::exists(file("empty.csv")));
        QCOMPARE(QFileInfo(file("empty.csv")).size(), 0);
    }

    void everyByteSurvivesInDataReturn() {
        RecordingLayer layer;
        QByteArray all;
        for (int i = 0; i < 256; ++i) {
            all.append(char(i));
        }
        layer.chunks = {all};
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("bytes.bin"));
        d.StartDownload();
        QCOMPARE(d.DataReturn().toLatin1(), all);
        QFile written(file("bytes.bin"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), all);
    }

    void progressListenerChangesTheCount() {
        RecordingLayer layer;
        layer.chunks = {"ab", "cd"};
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("count.csv"));
        EventLog log(d);
        bool first = true;
        connect(&d, &clsDownloader::DownloadProgress, [&](qint32& lBytesRead) {
            if (std::exchange(first, false)) {
                lBytesRead = 0;
            }
        });
        d.StartDownload();
        QCOMPARE(log.events, QStringList({"progress 2", "progress 2", "progress 2", "complete"}));
    }

    // The listener sets the count to 2147483646 after the first chunk. Adding the two bytes of
    // "cd" would make 2147483648, one past the 32-bit limit, so OverflowError is thrown instead of
    // wrapping round. ResumeDownload has to return without throwing.
    void countPastThirtyTwoBitsOverflows() {
        RecordingLayer layer;
        layer.chunks = {"ab", "cd"};
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("overflow.csv"));
        connect(&d, &clsDownloader::DownloadProgress,
                [](qint32& lBytesRead) { lBytesRead = std::numeric_limits<qint32>::max() - 1; });
        QVERIFY_THROWS_EXCEPTION(OverflowError, d.StartDownload());
        d.ResumeDownload();
    }

    // CancelDownload signals twice, each time with its own copy of the position. The 99 written by
    // the first call therefore does not appear in the second, unlike the count in
    // DownloadProgress, where changes are kept.
    void temporaryCopiesIgnoreListenerChanges() {
        RecordingLayer layer;
        clsDownloader d(layer);
        QStringList seen;
        connect(&d, &clsDownloader::DownloadCancelled, [&](qint32& lPosition) {
            seen << QString::number(lPosition);
            lPosition = 99;
        });
        d.CancelDownload();
        QCOMPARE(seen, QStringList({"0", "0"}));
    }

    // Disconnect sends one cancelled signal and CancelDownload two, which makes three in the log.
    // With nothing open, neither makes a network call.
    void disconnectAndCancelOnFreshObject() {
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("fresh.csv"));
        EventLog log(d);
        d.Disconnect();
        QCOMPARE(log.events, QStringList{"cancelled 0"});
        d.CancelDownload();
        QCOMPARE(log.events, QStringList({"cancelled 0", "cancelled 0", "cancelled 0"}));
        QVERIFY(layer.calls.isEmpty());

        // Cancelled holds ResumeDownload back until the next StartDownload.
        d.ResumeDownload();
        QVERIFY(layer.calls.isEmpty());
        d.StartDownload();
        QVERIFY(!layer.calls.isEmpty());
        layer.calls.clear();
        d.ResumeDownload();
        QVERIFY(!layer.calls.isEmpty());
    }

    // The order of calls is finish, Disconnect, CancelDownload. The handles were closed at the end
    // of the transfer, so no network call follows, the signalled position is 0 although five bytes
    // were read, and the data stays readable.
    void quoteSequenceAfterFinishedTransfer() {
        RecordingLayer layer;
        clsDownloader d(layer);
        d.setUrl(Url);
        d.setLocalFile(file("quote.csv"));
        d.StartDownload();
        layer.calls.clear();
        // Created after the transfer, so its progress and completion signals are not in the log.
        EventLog log(d);
        d.Disconnect();
        d.CancelDownload();
        QCOMPARE(log.events, QStringList({"cancelled 0", "cancelled 0", "cancelled 0"}));
        QVERIFY(layer.calls.isEmpty());
        QCOMPARE(d.DataReturn(), QString("hello"));
    }
};

// The test class with Q_OBJECT is declared in a source file and not in a header, so its generated
// moc code has to be included below, after the class.
PELLORY_TEST_MAIN(test_downloadercalls, TestDownloaderCalls, QCoreApplication)
#include "test_downloadercalls.moc"
