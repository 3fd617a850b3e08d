#include "ChartFixture.h"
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

    // Starts the program copy with the steps against the quote service at host, and waits for it to end.
    Run start(const QString& host, const QStringList& steps) {
        QProcessEnvironment environment = copy_->environment();
        environment.insert("PELLORY_QUOTE_HOST", host);
        return startIn(environment, steps);
    }

    // The same with no quote host, so the program brings its own service.
    Run startEmbedded(const QMap<QString, QString>& variables, const QStringList& steps) {
        QProcessEnvironment environment = copy_->environment();
        for (const char* name :
             {"PELLORY_QUOTE_HOST", "PELLORY_QUOTE_SOURCE", "http_proxy", "HTTP_PROXY", "https_proxy",
              "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            environment.remove(name);
        for (auto variable = variables.begin(); variable != variables.end(); ++variable)
            environment.insert(variable.key(), variable.value());
        return startIn(environment, steps);
    }

    Run startIn(QProcessEnvironment environment, const QStringList& steps) {
        environment.insert("TEMP", copy_->folder.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(copy_->program, steps);
        Run run;
        if (!process.waitForFinished(180000)) {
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
    // No quote host configured: the program's own service asks the chart endpoint (here a stand-in) once per
    // code within its cache time, and the window's requests to it pass by a proxy that would lose them.
    void ownServiceQuotesEveryRowPastADeadProxy() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.set("IBM", {200, "us-equity.json"});
        upstream.set("BHP.AX", {200, "non-us-equity.json"});
        const QMap<QString, QString> variables{
            {"PELLORY_CHART_URL", upstream.baseUrl("localhost")},
            {"http_proxy", "http://127.0.0.1:9"},
            {"no_proxy", "localhost"},
        };
        const Run run = startEmbedded(variables, {"add:ibm:NYSE Stock Exchanges (NYS)",
                                                  "add:bhp:Australian Stock Exchange (ASX)", "update",
                                                  "report", "tips", "close"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.report.contains("row1=IBM picture"), qPrintable(run.report.join('|')));
        QVERIFY2(run.report.contains("row2=BHP.AX picture"), qPrintable(run.report.join('|')));
        QVERIFY(run.report.contains("caption=Pellory - Provided by Tavrune Software"));
        // Three refreshes asked for IBM and two for BHP.AX.
        QCOMPARE(upstream.requests("IBM"), 1);
        QCOMPARE(upstream.requests("BHP.AX"), 1);
    }

    void demoSourceSaysSoInTheCaption() {
        const Run run = startEmbedded({{"PELLORY_QUOTE_SOURCE", "demo"}}, {"tips", "close"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.report.contains("caption=Pellory - Provided by Tavrune Software - demo prices"),
                 qPrintable(run.report.join('|')));
    }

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

    // Closing the window while a refresh waits on a silent service ends the program at once it gives up,
    // with the list and the interval saved and the window never back on screen.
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
        const Run closed = start(silent.hostPort(), {"interval:9", step});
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
