#include "common/Errors.h"
#include "downloader/CurlInternetLayer.h"
#include "downloader/Pump.h"
#include "downloader/clsDownloader.h"
#include "tests/downloader/CaptureServer.h"
#include "tests/downloader/EventLog.h"
#include "tests/downloader/TestSettings.h"
#include "tests/downloader/TracingLayer.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace std::chrono_literals;

namespace {

// A file that cannot be opened gives a marker text, so a comparison can tell a missing file from
// an empty one.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A failed QVERIFY leaves this helper only. The calling test is marked as failed but goes on. The
// file is closed, and its bytes flushed, when the local object goes out of scope.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The data tables carry these values as int and the test casts them back, so the enum needs no
// registration with Qt's type system.
enum class Action { Cancel, Disconnect };

} // namespace

// One quote server for the whole test, its symbols answering in the ways the tests need.
class TestDownloaderTransfer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<QuoteServer> server_;
    QString local_;

    QString url(const QString& symbol) const { return server_->quoteUrl(symbol); }

private slots:
    // Symbols absent from this table, such as "ABC", get the server's usual quote. The server
    // reads the table from a file named on its command line, so the file has to be written first.
    void initTestCase() {
        const QString replies =
            QuoteServer::writeRepliesFile(dir_.path(), {{"EMPTY", "!size:0"},
                                                        {"HUNDRED", "!size:100"},
                                                        {"LONG", "!size:5000"},
                                                        {"SHORT", "!short-body"},
                                                        {"RESET", "!reset"},
                                                        {"HANG", "!hang"},
                                                        {"DRIP", "!drip:20"},
                                                        {"STALL", "!drip:5000"},
                                                        {"WAIT", "!delay:1000"},
                                                        {"GARBAGE", "!garbage"},
                                                        {"MISSING", "!404"},
                                                        {"NOLENGTH", "!no-content-length"},
                                                        {"NOBLANK", "!no-blank-after-colon"},
                                                        {"NODATE", "!no-last-modified"},
                                                        {"LONGHEAD", "!long-headers"},
                                                        {"BROKEN", "!500"}});
        server_ = std::make_unique<QuoteServer>(QStringList{"--replies", replies});
        QVERIFY(server_->isRunning());
        local_ = dir_.filePath("tvdata.tmp");
    }
    void cleanupTestCase() { server_.reset(); }
    // Qt Test calls this before each data row as well as before each plain slot, so no row can
    // pass on a file left by the row before it.
    void init() { QFile::remove(local_); }

    void sizes_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("events");
        // No chunk arrives, so the only progress event is the closing one that comes before
        // "complete".
        QTest::newRow("empty") << "EMPTY" << 0 << QStringList{"progress 0", "complete"};
        QTest::newRow("one read") << "HUNDRED" << 100
                                  << QStringList{"progress 100", "progress 100", "complete"};
        // 5000 bytes come as reads of 2048, 2048 and 904. The total of 5000 shows twice: once for
        // the last chunk and once for the closing event.
        QTest::newRow("several reads")
            << "LONG" << 5000
            << QStringList{"progress 2048", "progress 4096", "progress 5000", "progress 5000", "complete"};
    }
    void sizes() {
        QFETCH(QString, symbol);
        QFETCH(int, size);
        clsDownloader d;
        d.setUrl(url(symbol));
        d.setLocalFile(local_);
        d.setDataReturn("before");
        EventLog log(d);
        d.StartDownload();
        QTEST(log.events, "events");
        QCOMPARE(contents(local_), QuoteServer::sizeBody(size));
        // DataReturn holds the last non-empty chunk, or what it held before.
        QCOMPARE(d.DataReturn(),
                 size == 0 ? QString("before")
                           : QString::fromLatin1(QuoteServer::sizeBody(size).mid(size / 2048 * 2048)));
        QCOMPARE(d.FileSize(), size);
        QVERIFY(d.FileExists());
    }

    void everyByteArrivesUnchanged() {
        clsDownloader d;
        d.setUrl(url("GARBAGE"));
        d.setLocalFile(local_);
        d.StartDownload();
        const QByteArray bytes = contents(local_);
        QCOMPARE(bytes.size(), 256);
        // At 256 bytes the body fits in one read, so DataReturn holds all of it. Latin-1 maps each
        // byte to one character and back, which lets the two be compared without loss.
        QCOMPARE(d.DataReturn().toLatin1(), bytes);
    }

    void headerInformation_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("lastModified");
        QTest::addColumn<bool>("sized");
        QTest::addColumn<bool>("exists");
        QTest::newRow("usual") << "ABC" << true << true << true;
        QTest::newRow("404 File Not Found") << "MISSING" << false << true << false;
        QTest::newRow("500") << "BROKEN" << false << true << true;
        QTest::newRow("no content length") << "NOLENGTH" << true << false << true;
        QTest::newRow("no blank after colon") << "NOBLANK" << false << false << true;
        QTest::newRow("no last modified") << "NODATE" << false << true << true;
        QTest::newRow("headers too long") << "LONGHEAD" << false << false << true;
    }
    void headerInformation() {
        QFETCH(QString, symbol);
        QFETCH(bool, lastModified);
        QFETCH(bool, sized);
        clsDownloader d;
        d.setUrl(url(symbol));
        d.RequestInformation();
        QCOMPARE(d.LastModified() != "Not Available", lastModified);
        if (lastModified) {
            QVERIFY(d.LastModified().endsWith(" GMT"));
        }
        QCOMPARE(d.FileSize() > 0, sized);
        QTEST(d.FileExists(), "exists");
    }

    void ends_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("lastEvent");
        QTest::newRow("complete") << "ABC"
                                  << "complete";
        QTest::newRow("short body") << "SHORT"
                                    << "error Could not read Url";
        QTest::newRow("reset") << "RESET"
                               << "error Could not read Url";
    }
    void ends() {
        QFETCH(QString, symbol);
        clsDownloader d;
        d.setUrl(url(symbol));
        d.setLocalFile(local_);
        EventLog log(d);
        d.StartDownload();
        QTEST(log.events.last(), "lastEvent");
        // Nothing is left open: the file can be replaced at once by the next transfer.
        d.setUrl(url("HUNDRED"));
        // The second transfer reuses both the object and the path. After a failed first one,
        // leftover bytes or an open handle would show up as wrong contents.
        d.StartDownload();
        QCOMPARE(contents(local_), QuoteServer::sizeBody(100));
    }

    void unreachableUrlIsNotFound() {
        clsDownloader d;
        d.setUrl(url("ABC"));
        // The information comes from a URL that answers. The transfer to the dead port then fails
        // at opening the URL, and not earlier for want of a status.
        d.RequestInformation();
        d.setUrl("http://127.0.0.1:1/nothing");
        d.setLocalFile(local_);
        EventLog log(d);
        d.StartDownload();
        QCOMPARE(log.events, QStringList{"error Could not find Url"});
        // The URL is opened before the local file, so a failure here creates no file.
        QVERIFY(!QFile::exists(local_));
    }

    void emptyLocalFileIsAnError() {
        clsDownloader d;
        d.setUrl(url("ABC"));
        EventLog log(d);
        // No local file was set. This failure reaches the caller as an exception and is not
        // reported through an event.
        QVERIFY_THROWS_EXCEPTION(FileError, d.StartDownload());
        QVERIFY(log.events.isEmpty());
    }

    void resumeJoinsTheBytesHeld() {
        write(local_, QuoteServer::sizeBody(5000).left(1000));
        clsDownloader d;
        d.setUrl(url("LONG"));
        d.setLocalFile(local_);
        EventLog log(d);
        d.ResumeDownload();
        // Progress counts the bytes already held: 1000 + 2048 gives 3048, and the remaining 1952
        // bring it to 5000.
        QCOMPARE(log.events, QStringList({"progress 3048", "progress 5000", "progress 5000", "complete"}));
        QCOMPARE(contents(local_), QuoteServer::sizeBody(5000));
    }

    void resumePastTheEndFailsTheSeek() {
        write(local_, QByteArray(300, 'x'));
        clsDownloader d;
        d.setUrl(url("HUNDRED"));
        d.setLocalFile(local_);
        EventLog log(d);
        d.ResumeDownload();
        // The 300 bytes held lie past the end of a resource of 100. The failed seek sends two
        // errors, one for the position and one for the URL, and the local file is left as it was.
        QCOMPARE(log.events,
                 QStringList({"error Error, while setting position", "error Could not find Url"}));
        QCOMPARE(contents(local_), QByteArray(300, 'x'));
    }

    // A local file that already holds the whole resource: nothing to move, and the transfer is complete.
    void resumeAtTheEndIsComplete() {
        write(local_, QuoteServer::sizeBody(100));
        clsDownloader d;
        d.setUrl(url("HUNDRED"));
        d.setLocalFile(local_);
        d.setDataReturn("before");
        EventLog log(d);
        d.ResumeDownload();
        // No chunk is read, so only the closing progress event appears, and DataReturn keeps the
        // text set before.
        QCOMPARE(log.events, QStringList({"progress 100", "complete"}));
        QCOMPARE(contents(local_), QuoteServer::sizeBody(100));
        QCOMPARE(d.DataReturn(), "before");
    }

    // Moved resources are followed for the information request and the transfer, up to five hops, on http
    // and https only.
    void redirects_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("statusLine"); // of the transfer's final answer
        QTest::addColumn<int>("requests");       // the transfer's own, hops included
        for (const char* status : {"301", "302", "307", "308"}) {
            QTest::addRow("%s, five hops", status)
                << QString("/moved/%1/5").arg(status) << "HTTP/1.1 200 OK" << 6;
        }
        QTest::newRow("six hops") << "/moved/302/6"
                                  << "HTTP/1.1 302 Found" << 6;
        QTest::newRow("303 is not followed") << "/moved/303/1"
                                             << "HTTP/1.1 303 See Other" << 1;
        QTest::newRow("another scheme") << "/moved-to/302?file:///etc/passwd"
                                        << "HTTP/1.1 302 Found" << 1;
    }
    void redirects() {
        QFETCH(QString, path);
        QFETCH(QString, statusLine);
        QFETCH(int, requests);
        const CaptureServer server;
        clsDownloader d;
        d.setUrl("http://" + server.hostPort() + path);
        d.setLocalFile(local_);
        d.RequestInformation();
        QCOMPARE(server.requests().size(), requests);
        QCOMPARE(server.requests().last().method, "HEAD");
        EventLog log(d);
        d.StartDownload();
        QCOMPARE(log.events.last(), "complete");
        QCOMPARE(d.StatusLine(), statusLine);
        QCOMPARE(server.requests().size(), 2 * requests);
        QCOMPARE(server.requests().last().method, "GET");
        if (statusLine.endsWith("200 OK")) {
            QCOMPARE(d.DataReturn(), "captured\r\n");
        }
    }

    // The credentials of the information request go to their own server only, never to where it points.
    void redirectElsewhereDropsTheCredentials() {
        const CaptureServer first;
        const CaptureServer second;
        clsDownloader d;
        // The first server redirects to whatever follows the question mark, here the second
        // server. Two separate servers are needed to see which of them gets the authorization
        // header.
        d.setUrl("http://" + first.hostPort() + "/moved-to/302?http://" + second.hostPort() + "/elsewhere");
        d.setSiteUser("user");
        d.setSitePassword("secret");
        d.RequestInformation();
        QCOMPARE(first.requests().size(), 1);
        QVERIFY(first.requests().first().headers.contains("authorization"));
        QCOMPARE(second.requests().size(), 1);
        QCOMPARE(second.requests().first().target, "/elsewhere");
        QVERIFY(!second.requests().first().headers.contains("authorization"));
    }

    void silentServer() {
        TestSettings restore;
        // Short limits keep the waits for the silent server brief.
        DefaultCurlLayer().setTimeouts(1s, 300ms);
        {
            // The information request gets no headers and the status query has nothing to give.
            clsDownloader d;
            d.setUrl(url("HANG"));
            d.setLocalFile(local_);
            QVERIFY_THROWS_EXCEPTION(ConversionError, d.StartDownload());
        }
        clsDownloader d;
        d.setUrl(url("ABC"));
        // With the information already fetched from a symbol that answers, the switch to "HANG"
        // below is met by the transfer itself, which reports an event instead of throwing.
        d.RequestInformation();
        d.setLocalFile(local_);
        EventLog log(d);
        d.setUrl(url("HANG"));
        d.StartDownload();
        QCOMPARE(log.events, QStringList{"error Could not find Url"});
        // This symbol does answer, so the URL opens and the silence falls within the body. The
        // error is therefore about reading, not finding.
        d.setUrl(url("STALL"));
        d.StartDownload();
        QCOMPARE(log.events.last(), QString("error Could not read Url"));
    }

    // A cancel or disconnect made at one pump point of a transfer of 100 bytes: the point is the pump that
    // comes a number of pumps after a given occurrence of a call, or the wait inside a call.
    void pumpPoints_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<int>("pumps");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("fileError");
        const int cancel = int(Action::Cancel);
        const int disconnect = int(Action::Disconnect);
        const QStringList twice = {"cancelled 0", "cancelled 0"};
        QTest::newRow("step 1, before the session")
            << "HUNDRED"
            << "" << 0 << 1 << cancel << twice + QStringList{"cancelled 0"} << false;
        QTest::newRow("step 2, session taken")
            << "HUNDRED"
            << "InternetOpen" << 1 << 1 << cancel << twice + QStringList{"error Could not find Url"} << false;
        QTest::newRow("step 3, after the information")
            << "HUNDRED"
            << "InternetCloseHandle" << 2 << 1 << cancel << twice + QStringList{"error Could not find Url"}
            << false;
        // After the status line of the response is read (the information request read its own before).
        QTest::newRow("step 7, before the file") << "HUNDRED"
                                                 << "HttpQueryInfo" << 2 << 1 << cancel
                                                 << twice + QStringList{"error Could not read Url"} << false;
        QTest::newRow("step 8.1, before a read") << "HUNDRED"
                                                 << "HttpQueryInfo" << 2 << 2 << cancel
                                                 << twice + QStringList{"error Could not read Url"} << false;
        QTest::newRow("step 8.4, cancel check")
            << "HUNDRED"
            << "InternetReadFile" << 1 << 1 << cancel << twice + QStringList{"cancelled 0"} << false;
        QTest::newRow("step 8.4, disconnect") << "HUNDRED"
                                              << "InternetReadFile" << 1 << 1 << disconnect
                                              << QStringList{"cancelled 0", "cancelled 0"} << false;
        QTest::newRow("step 8.6, chunk without file")
            << "HUNDRED"
            << "InternetReadFile" << 1 << 2 << cancel << twice << true;
        QTest::newRow("step 8.10, more to come")
            << "LONG"
            << "InternetReadFile" << 1 << 3 << cancel
            << QStringList{"progress 2048"} + twice + QStringList{"error Could not read Url"} << false;
        QTest::newRow("step 8.6, after the last read")
            << "HUNDRED"
            << "InternetReadFile" << 2 << 2 << cancel
            << QStringList{"progress 100"} + twice + QStringList{"progress 100", "complete"} << false;
        QTest::newRow("step 8.10, after the last read")
            << "HUNDRED"
            << "InternetReadFile" << 2 << 3 << cancel
            << QStringList{"progress 100", "progress 100"} + twice + QStringList{"complete"} << false;
        QTest::newRow("waiting for a read") << "DRIP"
                                            << "InternetReadFile" << 1 << -1 << cancel
                                            << twice + QStringList{"error Could not read Url"} << false;
        QTest::newRow("waiting for the url")
            << "WAIT"
            << "InternetOpenUrl" << 1 << -1 << disconnect
            << QStringList{"cancelled 0", "error Could not find Url"} << false;
    }
    void pumpPoints() {
        QFETCH(QString, symbol);
        QFETCH(QString, call);
        QFETCH(int, occurrence);
        QFETCH(int, pumps);
        QFETCH(int, action);
        QFETCH(bool, fileError);
        TestSettings restore;
        TracingLayer trace(DefaultInternetLayer());
        clsDownloader d(trace);
        d.setUrl(url(symbol));
        d.setLocalFile(local_);
        EventLog log(d);
        bool acted = false;
        auto act = [&] {
            acted = true;
            if (Action(action) == Action::Cancel) {
                d.CancelDownload();
            } else {
                d.Disconnect();
            }
        };
        SetPumpHook([&] {
            if (acted) {
                return;
            }
            if (trace.depth > 0) {
                // Waiting on the network, inside the call.
                if (pumps < 0 && trace.current == call && trace.calls.count(call) == occurrence - 1) {
                    act();
                }
                return;
            }
            ++trace.pumpsSinceCall;
            if (pumps > 0 && trace.pumpsSinceCall == pumps && trace.calls.count(call) == occurrence &&
                (call.isEmpty() || trace.calls.last() == call)) {
                act();
            }
        });
        if (fileError) {
            QVERIFY_THROWS_EXCEPTION(FileError, d.StartDownload());
        } else {
            d.StartDownload();
        }
        QVERIFY(acted);
        QTEST(log.events, "events");

        // Whatever the end, the object runs the next transfer normally.
        SetPumpHook({});
        log.events.clear();
        d.setUrl(url("HUNDRED"));
        d.StartDownload();
        QCOMPARE(log.events.last(), QString("complete"));
        QCOMPARE(contents(local_), QuoteServer::sizeBody(100));
    }

    void listenerCancelsWhileMoreFollows() {
        clsDownloader d;
        d.setUrl(url("LONG"));
        d.setLocalFile(local_);
        // The log is attached before the cancelling listener. Qt calls slots in the order of
        // connection, so the progress event is recorded ahead of the cancel events it causes.
        EventLog log(d);
        // The single-shot connection cancels on the first progress event only. The transfer
        // notices when it tries to read on, so 4096 is never reported.
        connect(
            &d, &clsDownloader::DownloadProgress, &d, [&] { d.CancelDownload(); }, Qt::SingleShotConnection);
        d.StartDownload();
        QCOMPARE(log.events,
                 QStringList({"progress 2048", "cancelled 0", "cancelled 0", "error Could not read Url"}));
    }
};

PELLORY_TEST_MAIN(test_downloadertransfer, TestDownloaderTransfer, QCoreApplication)
#include "test_downloadertransfer.moc"
