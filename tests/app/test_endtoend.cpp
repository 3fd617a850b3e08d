#include "tests/app/ProgramCopy.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/QuoteServer.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <sys/resource.h>

// The whole program, one process per start, driven through its widgets against the quote server.
class TestEndToEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramCopy> copy_;
    // A German locale compiled for these runs alone (LOCPATH), so the C library writes decimal commas too.
    QTemporaryDir locales_;

    struct Run {
        int exitCode = -1;
        QStringList report; // the key=value lines the steps printed
    };

    // Starts the program copy with the steps against the quote service at host, and waits for it to end, at
    // most ceilingMs. Extra variables are added to the environment; a file size limit above 0 applies to the
    // program's writes.
    Run start(const QString& host, const QStringList& steps, const QMap<QString, QString>& extra = {},
              rlim_t fileSizeLimit = 0, int ceilingMs = 180000) {
        QProcessEnvironment environment = copy_->environment();
        environment.insert("PELLORY_QUOTE_HOST", host);
        for (auto variable = extra.begin(); variable != extra.end(); ++variable)
            environment.insert(variable.key(), variable.value());
        return startIn(environment, steps, fileSizeLimit, ceilingMs);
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

    Run startIn(QProcessEnvironment environment, const QStringList& steps, rlim_t fileSizeLimit = 0,
                int ceilingMs = 180000) {
        environment.insert("TEMP", copy_->folder.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        if (fileSizeLimit > 0) {
            // A write past the limit fails with "File too large" rather than ending the program.
            process.setChildProcessModifier([fileSizeLimit] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        }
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

    void storeInterval(const QString& text) const {
        QSettings settings(copy_->folder.filePath("config/Tavrune Software Pellory.conf"),
                           QSettings::IniFormat);
        settings.setValue("Settings/minTillUpdate", text);
    }

    static QByteArray readAll(const QString& fileName) {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList threeCodes() {
        return {"add:abc:Australian Stock Exchange (ASX)", "add:def:NASDAQ Stock Exchange (NAS)",
                "add:ghi:Toronto Stock Exchange (TOR)"};
    }

private slots:
    void initTestCase() {
        QVERIFY(locales_.isValid());
        QProcess localedef;
        localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", locales_.filePath("de_DE.UTF-8")});
        QVERIFY(localedef.waitForFinished(120000));
        QVERIFY2(QFileInfo::exists(locales_.filePath("de_DE.UTF-8/LC_NUMERIC")),
                 localedef.readAllStandardError().constData());
    }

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
        const Run run = startEmbedded(
            variables, {"add:ibm:NYSE Stock Exchanges (NYS)", "add:bhp:Australian Stock Exchange (ASX)",
                        "add:ibm:NYSE Stock Exchanges (NYS)", "update", "report", "tips", "close"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.report.contains("row1=IBM picture"), qPrintable(run.report.join('|')));
        QVERIFY2(run.report.contains("row2=BHP.AX picture"), qPrintable(run.report.join('|')));
        QVERIFY2(run.report.contains("row3=IBM picture"), qPrintable(run.report.join('|')));
        QVERIFY(run.report.contains("caption=Pellory - Provided by Tavrune Software"));
        // IBM stands on two rows; four refreshes asked for it six times and for BHP.AX three times.
        QCOMPARE(upstream.requests("IBM"), 1);
        QCOMPARE(upstream.requests("BHP.AX"), 1);
    }

    // What the live source could not quote reaches the user: the row stays stale and its code's tooltip
    // carries the service's reason ({host}: the chart stand-in's; {next}: the breaker's next try, HH:MM).
    void unquotedCodeShowsTheServicesReason_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status"); // of the chart stand-in; 0: the code is unknown to it
        QTest::addColumn<QString>("note");
        QTest::newRow("unknown code") << "IBMX" << 0
                                      << "No quote yet: the quote service answered 404 Not Found: no such "
                                         "code at the live source: IBMX.";
        QTest::newRow("throttled upstream")
            << "IBM" << 429
            << "No quote yet: the quote service answered 503 Service Unavailable: Yahoo Finance is limiting "
               "requests; next try at {next}. Details: {host} answered HTTP 429.";
    }
    void unquotedCodeShowsTheServicesReason() {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, note);
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        if (status != 0)
            upstream.set(code, {status, "throttled.txt"});
        const Run run =
            startEmbedded({{"PELLORY_CHART_URL", upstream.baseUrl()}},
                          {"add:" + code + ":NYSE Stock Exchanges (NYS)", "report", "tips", "close"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.report.contains("row1=" + code + " picture"), qPrintable(run.report.join('|')));
        const QString pattern =
            QRegularExpression::escape(note.replace("{host}", QUrl(upstream.baseUrl()).authority()))
                .replace("\\{next\\}", "\\d\\d:\\d\\d");
        const QStringList notes = run.report.filter(QRegularExpression("^(tip|description)1="));
        QCOMPARE(notes.size(), 2);
        QVERIFY2(QRegularExpression("^tip1=" + pattern + "$").match(notes[0]).hasMatch(),
                 qPrintable(notes[0]));
        QVERIFY2(QRegularExpression("^description1=" + pattern + "$").match(notes[1]).hasMatch(),
                 qPrintable(notes[1]));
        QCOMPARE(upstream.requests(code), 1);
    }

    // Made-up prices are never taken for real ones: the caption says so, and so does each quoted code, to
    // the eye and to a screen reader.
    void demoSourceSaysSoInTheCaptionAndOnEachQuotedCode() {
        const Run run = startEmbedded({{"PELLORY_QUOTE_SOURCE", "demo"}},
                                      {"add:ibm:NYSE Stock Exchanges (NYS)",
                                       "add:bhp:Australian Stock Exchange (ASX)", "tips", "close"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.report, (QStringList{"caption=Pellory - Provided by Tavrune Software - demo prices",
                                          "tip1=demo price", "description1=demo price", "tip2=demo price",
                                          "description2=demo price"}));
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
        const Run closed = start(silent.hostPort(), {"interval:9", step}, {}, 0, 15000);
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

    // Under a comma-decimal locale the box shows the stored text as it is, the caption the locale's form,
    // and the stored number does not drift from start to start; an earlier version's "2,5" reads as 2.5.
    void theIntervalSurvivesRestartsInACommaLocale_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("decimal point") << "2.5";
        QTest::newRow("earlier version's comma") << "2,5";
    }
    void theIntervalSurvivesRestartsInACommaLocale() {
        QFETCH(QString, stored);
        storeInterval(stored);
        const QMap<QString, QString> german{
            {"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}, {"LC_NUMERIC", ""}, {"LOCPATH", locales_.path()}};
        for (int restart = 0; restart < 2; ++restart) {
            const Run run = start(QStringLiteral("127.0.0.1:1"), {"report", "close"}, german);
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(run.report, (QStringList{"rows=1", "txtTime=2.5",
                                              "lblNextUpdate=Next update scheduled for 2,5 minutes"}));
            QCOMPARE(savedInterval(), "2.5");
        }
    }

    // A list write that fails part-way, under a file size limit that even root meets: the list saved before
    // stays whole, no half-written file is left in either place, the interval is saved and the user is told
    // where and why.
    void aListWriteThatFailsPartWayLosesNothing() {
        const QuoteServer server;
        QVERIFY(server.isRunning());
        QCOMPARE(start(server.hostPort(), threeCodes() + QStringList{"close"}).exitCode, 0);
        const QByteArray saved = readAll(listFile());
        QVERIFY(saved.size() > 200);

        const Run limited = start(server.hostPort(), {"update", "interval:7", "close"}, {}, saved.size() / 2);
        QCOMPARE(limited.exitCode, 0);
        QCOMPARE(limited.report.size(), 1);
        const QString message = limited.report[0];
        QVERIFY2(message.startsWith("message=") && message.contains(listFile() + ": File too large"),
                 qPrintable(message));
        QVERIFY2(message.contains("/data/Tavrune Software Pellory/watchlist.tvw: "), qPrintable(message));
        QCOMPARE(savedInterval(), "7");
        QCOMPARE(readAll(listFile()), saved);
        const QStringList lists =
            QDir(copy_->folder.path()).entryList({"watchlist.tvw*"}, QDir::AllEntries | QDir::Hidden);
        QCOMPARE(lists, QStringList{"watchlist.tvw"});
        QVERIFY(!QFileInfo::exists(copy_->folder.filePath("data/Tavrune Software Pellory/watchlist.tvw")));
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_endtoend.moc"
