#include "common/Errors.h"
#include "core/QuoteProtocol.h"
#include "tests/quoteservice/RawHttpClient.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Generous ceilings for a slow, busy machine; a healthy server is far quicker.
constexpr int ProcessTimeoutMs = 30'000;

// Starts the server as given and waits for its first line; the line, or empty when it did not come.
QByteArray StartServer(QProcess& process, const QStringList& arguments) {
    process.setProgram(QStringLiteral(PELLORY_QUOTE_SERVER));
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(ProcessTimeoutMs)) {
        return {};
    }
    // One wait may end with part of a line, so the loop goes on until a whole line is there, the
    // process has ended or the time is up. One deadline covers all the waits together.
    const QDeadlineTimer deadline(ProcessTimeoutMs);
    while (!process.canReadLine() && process.state() == QProcess::Running && !deadline.hasExpired()) {
        // The deadline can pass between the loop's check and this call, so the wait is held to at
        // least one millisecond.
        process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    return process.readLine();
}

quint16 PortOf(const QByteArray& line) {
    return line.trimmed().mid(line.lastIndexOf(':') + 1).toUShort();
}

// Death by a signal counts as a crash exit, so a server told to stop has to catch the signal and
// leave with code 0 itself. The process must still be running for QProcess when this is called:
// waitForFinished returns false for one that has already finished.
bool EndsCleanly(QProcess& process) {
    return process.waitForFinished(ProcessTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

class TestQuoteServerProcess : public QObject {
    Q_OBJECT
private slots:
    void announcesItsPortFirst() {
        QProcess process;
        const auto line = StartServer(process, {"--port", "0", "--lifetime", "600"});
        QVERIFY2(line.startsWith("listening on 127.0.0.1:") && line.endsWith("\n"), line.constData());
        QVERIFY(PortOf(line) != 0);
        // On Unix this sends SIGTERM.
        process.terminate();
        QVERIFY(EndsCleanly(process));
    }

    void refusesBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--colour", "red"};
        QTest::newRow("missing value") << QStringList{"--port"};
        // One above the largest port, 65535.
        QTest::newRow("port too large") << QStringList{"--port", "65536"};
        // The whole value has to be a number; leading digits do not do.
        QTest::newRow("port not a number") << QStringList{"--port", "80a"};
        QTest::newRow("negative delay") << QStringList{"--delay", "-5"};
        QTest::newRow("unknown fault") << QStringList{"--fault", "explode"};
        QTest::newRow("fault without amount") << QStringList{"--fault", "size:"};
        QTest::newRow("size too large") << QStringList{"--fault", "size:99999999999"};
        QTest::newRow("zero lifetime") << QStringList{"--lifetime", "0"};
        // The option takes an address; a host name is not looked up.
        QTest::newRow("bind to a name") << QStringList{"--bind", "localhost"};
        QTest::newRow("missing replies file") << QStringList{"--replies", "/nonexistent/replies.txt"};
        QTest::newRow("unknown source") << QStringList{"--source", "random"};
        // Beyond loopback nobody is to get demo prices without saying so.
        QTest::newRow("beyond loopback without a source") << QStringList{"--bind", "0.0.0.0"};
    }
    void refusesBadArguments() {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.setProgram(QStringLiteral(PELLORY_QUOTE_SERVER));
        // The row's arguments come first, so a bad --port or --lifetime has to be refused even
        // though a good one follows. The lone --port is thereby followed by another option instead
        // of a value.
        process.setArguments(arguments + QStringList{"--port", "0", "--lifetime", "600"});
        process.start();
        QVERIFY(process.waitForFinished(ProcessTimeoutMs));
        // Code 2 marks a refused start. Standard output stays empty, so a caller waiting for the
        // port line cannot take the complaint for it; the reason goes to standard error.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(process.readAllStandardError().startsWith("quote-server: "));
    }

    void liveSourceAsksTheGivenChartAddress() {
        ChartFixture upstream;
        upstream.set("IBM", {200, "us-equity.json"});
        // The fixture stands in for the chart host, so the live source runs without the network.
        // The date and time expected below are fixed because they come from the fixture's reply,
        // not from the clock.
        QuoteServer server({"--source", "live", "--chart-url", upstream.baseUrl()});
        QVERIFY(server.isRunning());
        RawHttpClient client(server.port());
        client.send(QuoteRequest("GET", "IBM"));
        const auto reply = client.readReply(false, ProcessTimeoutMs);
        QCOMPARE(reply.body,
                 QByteArray("\"IBM\",168.97,\"6/4/2024\",\"4:00pm\",+2.12,167.00,169.87,166.30,3277498\r\n"));
        QCOMPARE(upstream.requests("IBM"), 1);
    }

    void refusesBadRepliesFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("complaint");
        QTest::newRow("no tab") << QByteArray("# fine\nSYM 1,2,3\n") << QByteArray("line 2");
        QTest::newRow("unknown fault") << QByteArray("SYM\t!explode\n") << QByteArray("line 1");
        QTest::newRow("unknown escape") << QByteArray("\nSYM\t1\\q\n") << QByteArray("line 2");
        QTest::newRow("lone backslash") << QByteArray("SYM\t1\\\n") << QByteArray("line 1");
        // The mark \c is allowed at the end of a value only; here a 2 follows it.
        QTest::newRow("end mark inside") << QByteArray("SYM\t1\\c2\n") << QByteArray("line 1");
    }
    void refusesBadRepliesFile() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, complaint);
        QTemporaryDir dir;
        QFile file(dir.filePath("replies.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing writes out QFile's buffer; the server started below would otherwise find an
        // empty file.
        file.close();
        QProcess process;
        process.setProgram(QStringLiteral(PELLORY_QUOTE_SERVER));
        process.setArguments({"--port", "0", "--lifetime", "600", "--replies", file.fileName()});
        process.start();
        QVERIFY(process.waitForFinished(ProcessTimeoutMs));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains(complaint));
    }

    void readsCommentsBlankLinesAndCrLf() {
        QTemporaryDir dir;
        QFile file(dir.filePath("replies.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The CR before each line feed belongs to the line end, not to the value. If it were kept,
        // the reply would be "two" with two CRs before the line feed.
        file.write("# a comment\r\n\r\nSYM\tone\r\nSYM\ttwo\r\n");
        file.close();
        QuoteServer server({"--replies", file.fileName()});
        RawHttpClient client(server.port());
        client.send(QuoteRequest("GET", "SYM"));
        // The later line for a symbol wins.
        QCOMPARE(client.readReply(false).body, QByteArray("two\r\n"));
    }

    void stopsOnSignal_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void stopsOnSignal() {
        QFETCH(int, signal);
        QProcess process;
        const auto line = StartServer(process, {"--port", "0", "--lifetime", "600", "--fault", "hang"});
        // A request held by a hanging reply must not keep the server alive.
        RawHttpClient client(PortOf(line));
        QVERIFY(client.send(QuoteRequest("GET", "SYM")));
        // The silence shows that the reply is being withheld when the signal is sent; without a
        // pending request the test would only repeat a plain stop.
        QVERIFY(client.staysSilent(100));
        // QProcess::terminate sends SIGTERM alone, so SIGINT needs the POSIX call.
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
        QVERIFY(EndsCleanly(process));
        QVERIFY(client.endsWithin(ProcessTimeoutMs));
    }

    void stopsAtEndOfInputWhenAsked() {
        QProcess process;
        StartServer(process, {"--port", "0", "--lifetime", "600", "--stop-on-stdin-eof"});
        // With its input still open the server has to keep running; only then does closing the
        // channel prove that the end of input stopped it.
        QCOMPARE(process.state(), QProcess::Running);
        process.closeWriteChannel();
        QVERIFY(EndsCleanly(process));
    }

    void stopsAfterItsLifetime() {
        QProcess process;
        StartServer(process, {"--port", "0", "--lifetime", "1"});
        QVERIFY(EndsCleanly(process));
    }

    void fixtureStopsItsServer() {
        quint16 port = 0;
        {
            QuoteServer server;
            QVERIFY(server.isRunning());
            QCOMPARE(server.hostPort(), QString("127.0.0.1:%1").arg(server.port()));
            QCOMPARE(server.quoteUrl("A B&C"), QString("http://127.0.0.1:%1").arg(server.port()) +
                                                   QLatin1StringView(QuoteProtocol::TargetBeforeCode) +
                                                   "A B&C");
            port = server.port();
        }
        QVERIFY(!RawHttpClient(port).isConnected());
    }

    void fixtureReportsAServerThatDidNotStart() {
        QuoteServer server({"--fault", "explode"});
        QVERIFY(!server.isRunning());
        QCOMPARE(server.port(), 0);
        // A server that did not start gives no counters, unlike a running one after a reset, which
        // gives four zeros.
        QVERIFY(server.stats().isEmpty());
    }

    void fixtureRefusesSymbolsAFileCannotHold_data() {
        QTest::addColumn<QString>("symbol");
        // A tab ends the symbol in a replies file, a line feed ends the entry and a leading #
        // makes the line a comment, so none of these could be read back as written.
        QTest::newRow("tab") << "A\tB";
        QTest::newRow("line feed") << "A\nB";
        QTest::newRow("comment mark") << "#A";
    }
    void fixtureRefusesSymbolsAFileCannotHold() {
        QFETCH(QString, symbol);
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(ConversionError, QuoteServer::writeRepliesFile(dir.path(), {{symbol, "1"}}));
        // The refusal must leave no file behind, not even one half written.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }

    void fixtureReportsAnUnwritableDirectory() {
        // A directory that cannot be written to gives FileError, a symbol that cannot be written
        // ConversionError, so callers can tell the two apart.
        QVERIFY_THROWS_EXCEPTION(FileError, QuoteServer::writeRepliesFile("/nonexistent/dir", {{"A", "1"}}));
    }
};

PELLORY_TEST_MAIN(test_quoteserverprocess, TestQuoteServerProcess, QCoreApplication)
#include "test_quoteserverprocess.moc"
