#include "ProgramCopy.h"
#include "QuoteServer.h"

#include <QProcess>
#include <QSettings>
#include <QTest>

// The whole program, one process per start, driven through its widgets against the quote server.
class TestEndToEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramCopy> copy_;

    struct Run {
        int exitCode = -1;
        QStringList report; // the key=value lines the steps printed
    };

    // Starts the program copy with the steps against the quote service at host, and waits for it to end, at
    // most ceilingMs.
    Run start(const QString& host, const QStringList& steps, int ceilingMs = 180000) {
        QProcessEnvironment environment = copy_->environment();
        environment.insert("PELLORY_QUOTE_HOST", host);
        environment.insert("TEMP", copy_->folder.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(copy_->program, steps);
        Run run;
        if (!process.waitForFinished(ceilingMs)) {
            process.kill();
            process.waitForFinished(10000);
            return run;
        }
        if (process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        run.report = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return run;
    }

    QString savedInterval() const {
        const QSettings settings(copy_->folder.filePath("config/Tavrune Software Pellory.conf"),
                                 QSettings::IniFormat);
        return settings.value("Settings/minTillUpdate").toString();
    }

    QString listFile() const { return copy_->folder.filePath("watchlist.tvw"); }

    static QStringList threeCodes() {
        return {"add:abc:Australian Stock Exchange (ASX)", "add:def:NASDAQ Stock Exchange (NAS)",
                "add:ghi:Toronto Stock Exchange (TOR)"};
    }

private slots:
    void init() {
        copy_ = std::make_unique<ProgramCopy>();
        QVERIFY(copy_->make(QStringLiteral(DRIVE_MAIN)));
    }
    void cleanup() { copy_.reset(); }

    // What the user adds and the interval typed come back at the next start.
    void listAndIntervalSurviveARestart() {
        const QuoteServer server;
        QVERIFY(server.isRunning());

        const Run first = start(server.hostPort(),
                                QStringList{"report"} + threeCodes() + QStringList{"interval:5x", "close"});
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.report, (QStringList{"rows=1", "txtTime=0", "lblNextUpdate=No updates scheduled"}));
        QCOMPARE(savedInterval(), "5");
        // Each addition refreshed the whole list: 1 + 2 + 3 quotes.
        QCOMPARE(server.stats().value("gets"), 6);

        const Run second = start(server.hostPort(), {"report", "close"});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.report,
                 (QStringList{"rows=4", "row1=ABC.AX picture", "row2=DEF picture", "row3=GHI.TO picture",
                              "txtTime=5", "lblNextUpdate=Next update scheduled for 5 minutes"}));
    }

    // Closing the window while a refresh waits on a silent service ends the program without waiting for the
    // request to give up, with the list and the interval saved and the window never back on screen.
    void closedWhileARefreshWaits_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("requestsWaiting"); // one per refresh under way when the window closed
        QTest::newRow("one refresh") << "close-while-waiting" << 1;
        QTest::newRow("a refresh inside a refresh") << "nested-close-while-waiting" << 2;
    }
    void closedWhileARefreshWaits() {
        QFETCH(QString, step);
        QFETCH(int, requestsWaiting);
        {
            const QuoteServer answering;
            QVERIFY(answering.isRunning());
            QCOMPARE(start(answering.hostPort(), threeCodes() + QStringList{"interval:7", "close"}).exitCode,
                     0);
        }
        QCOMPARE(savedInterval(), "7");

        const QuoteServer silent({"--delay", "3600000"});
        QVERIFY(silent.isRunning());
        // Each waiting request would hold the program 25 s; the whole run has well under that.
        const Run closed = start(silent.hostPort(), {"interval:9", step}, 15000);
        QCOMPARE(closed.exitCode, 0);
        QCOMPARE(silent.stats().value("requests"), requestsWaiting);
        // The unload saves the list before the interval, so the new interval says both were written.
        QCOMPARE(savedInterval(), "9");
        QVERIFY(QFile::exists(listFile()));

        const Run after = start(silent.hostPort(), {"report", "close"});
        QCOMPARE(after.exitCode, 0);
        QCOMPARE(after.report.mid(0, 4),
                 (QStringList{"rows=4", "row1=ABC.AX picture", "row2=DEF picture", "row3=GHI.TO picture"}));
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_endtoend.moc"
