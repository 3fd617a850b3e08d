#include "core/UserSettings.h"
#include "tests/app/ProgramCopy.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <sys/resource.h>

namespace {

// Why no program here can be started with /proc hidden from it (no unshare, namespaces not allowed); empty
// when it can.
QString ProcCannotBeHidden() {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start("unshare", {"-rm", "mount", "-t", "tmpfs", "none", "/proc"});
    if (!probe.waitForStarted(60'000)) {
        return QStringLiteral("unshare is not installed");
    }
    if (!probe.waitForFinished(60'000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        return QStringLiteral("namespaces are not allowed here: ") +
               QString::fromLocal8Bit(probe.readAll()).trimmed();
    }
    return {};
}

} // namespace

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
        for (auto variable = extra.begin(); variable != extra.end(); ++variable) {
            environment.insert(variable.key(), variable.value());
        }
        return startIn(environment, steps, fileSizeLimit, ceilingMs);
    }

    // The same with no quote host, so the program brings its own service; the program is started through the
    // launcher when one is given.
    Run startEmbedded(const QMap<QString, QString>& variables, const QStringList& steps,
                      const QStringList& launcher = {}) {
        QProcessEnvironment environment = copy_->environment();
        for (const char* name :
             {"PELLORY_QUOTE_HOST", "PELLORY_QUOTE_SOURCE", "http_proxy", "HTTP_PROXY", "https_proxy",
              "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            environment.remove(name);
        }
        for (auto variable = variables.begin(); variable != variables.end(); ++variable) {
            environment.insert(variable.key(), variable.value());
        }
        return startIn(environment, steps, 0, 180000, launcher);
    }

    Run startIn(QProcessEnvironment environment, const QStringList& steps, rlim_t fileSizeLimit = 0,
                int ceilingMs = 180000, const QStringList& launcher = {}) {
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
        if (launcher.isEmpty()) {
            process.start(copy_->program, steps);
        } else {
            process.start(launcher.first(), launcher.mid(1) + QStringList{copy_->program} + steps);
        }
        Run run;
        if (!process.waitForFinished(ceilingMs)) {
            process.kill();
            process.waitForFinished(10000);
            return run;
        }
        if (process.exitStatus() == QProcess::NormalExit) {
            run.exitCode = process.exitCode();
        }
        run.report = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return run;
    }

    QString savedInterval() const {
        const QSettings settings(TemporarySettings::SettingsFile(copy_->folder.path()), QSettings::IniFormat);
        return settings.value(UserSettings::InGroup(UserSettings::IntervalKey)).toString();
    }

    QString listFile() const { return copy_->folder.filePath("watchlist.tvw"); }

    void storeInterval(const QString& text) const {
        QSettings settings(TemporarySettings::SettingsFile(copy_->folder.path()), QSettings::IniFormat);
        settings.setValue(UserSettings::InGroup(UserSettings::IntervalKey), text);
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

    // Where /proc cannot be read (some sandboxes, a chroot), the program's own service still answers its
    // window: it knows the window by the secret the window's requests carry, not by a look into /proc.
    void ownServiceAnswersWithoutProc() {
        if (const QString unavailable = ProcCannotBeHidden(); !unavailable.isEmpty()) {
            QSKIP(qPrintable(unavailable));
        }
        // LeakSanitizer stops the program's threads at its end through /proc; without it the program only
        // runs.
        const Run run = startEmbedded(
            {{"PELLORY_QUOTE_SOURCE", "demo"}, {"ASAN_OPTIONS", "detect_leaks=0"}},
            {"--without-proc", "add:ibm:NYSE Stock Exchanges (NYS)", "cells", "close"}, {"unshare", "-r"});
        QCOMPARE(run.exitCode, 0);
        const QStringList cells = run.report.filter(QRegularExpression("^cells1="));
        QCOMPARE(cells.size(), 1);
        QVERIFY2(QRegularExpression(R"(^cells1=IBM\|\d+\.\d+\|)").match(cells[0]).hasMatch(),
                 qPrintable(cells[0]));
        const QStringList notes = run.report.filter(QRegularExpression("^note1="));
        QCOMPARE(notes.size(), 1);
        QVERIFY2(!notes[0].contains("No quote") && !notes[0].contains("reset"), qPrintable(notes[0]));
    }

    // What the live source could not quote reaches the user: the row stays stale and its code's tooltip
    // carries the service's reason ({host}: the chart stand-in's; {next}: the breaker's next try, HH:MM).
    void unquotedCodeShowsTheServicesReason_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status"); // of the chart stand-in; 0: the code is unknown to it
        QTest::addColumn<QString>("note");
        QTest::newRow("unknown code")
            << "IBMX" << 0
            << "No quote yet: Yahoo Finance does not know IBMX (it may be delisted, "
               "or its exchange is not served). Details: no such code at the live "
               "source: IBMX.";
        QTest::newRow("throttled upstream") << "IBM" << 429
                                            << "No quote yet: Yahoo Finance is limiting requests; next try "
                                               "at {next}. Details: {host} answered "
                                               "HTTP 429.";
    }
    void unquotedCodeShowsTheServicesReason() {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, note);
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        if (status != 0) {
            upstream.set(code, {status, "throttled.txt"});
        }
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

    // Replies of every kind the chart endpoint sends, through the program's own service into the window: each
    // row's cells as shown (with its arrow) and what its code says, to the eye and to a screen reader, the
    // currency its prices are in first.
    void liveFiguresReachTheWindowAsTheyAre_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("note");
        QTest::newRow("currency pair in four decimals")
            << "EURUSD"
            << "currency-pair.json"
            << "EURUSD|1.0436|-0.0012 (down)|-0.115 %|1.0447|1.0462|1.0421|1.0436|0.0"
            << "Prices in US dollar (USD) / Last trade 4:00pm Wed 25 Sep 2024, exchange time.";
        QTest::newRow("yield index in three decimals")
            << "TNX"
            << "yield-index.json"
            << "TNX|4.275|-0.123 (down)|-2.797 %|4.392|4.31|4.262|4.275|0.0"
            << "Prices in US dollar (USD) / Last trade 3:00pm Tue 4 Jun 2024, exchange time.";
        QTest::newRow("day high below the last price")
            << "IRX"
            << "high-below-last.json"
            << "IRX|5.245|0.01 (up)|0.191 %|5.235|5.245|5.23|5.245|0.0"
            << "Prices in US dollar (USD) / Last trade 2:58pm Tue 4 Jun 2024, exchange time.";
        QTest::newRow("penny share")
            << "PENNY"
            << "penny-share.json"
            << "PENNY|0.0345|0.0015 (up)|4.545 %|0.0335|0.036|0.033|0.0345|1,234,567.0"
            << "Prices in Australian dollar (AUD) / Last trade 4:10pm Wed 5 Jun 2024, exchange time.";
        QTest::newRow("weekend reply without bars") << "WKND"
                                                    << "weekend.json"
                                                    << "WKND|170.01|0.99 (up)|0.586 %||||170.01|"
                                                    << "Prices in US dollar (USD) / Last trade 4:00pm Fri 7 "
                                                       "Jun 2024, exchange time. / No open price, "
                                                       "day's high, day's low or volume from the source.";
        QTest::newRow("intraday bars with a null")
            << "INTRA"
            << "intraday.json"
            << "INTRA|102.8|2.8 (up)|2.8 %|101.0|103.0|100.2|102.8|1,700.0"
            << "Prices in US dollar (USD) / Last trade 9:44am Tue 4 Jun 2024, exchange time.";
        QTest::newRow("trade before the clocks went back")
            << "BST"
            << "before-summer-time-change.json"
            << "BST|70.52|-0.38 (down)|-0.536 %|70.8|71.1|70.2|70.52|45,678,901.0"
            << "Prices in pence sterling (GBp) / Last trade 4:30pm Fri 25 Oct 2024, exchange time.";
        QTest::newRow("no trade for three weeks") << "HALT"
                                                  << "halted.json"
                                                  << "HALT||||||||"
                                                  << "No quote yet: No trade since 25 Sep 2024 (halted, "
                                                     "suspended or delisted). Details: {host} last "
                                                     "traded HALT at 2024-09-25T16:00:00-04:00, more than 10 "
                                                     "days before its session of 2024-10-16.";
    }
    void liveFiguresReachTheWindowAsTheyAre() {
        QFETCH(QString, code);
        QFETCH(QString, file);
        QFETCH(QString, cells);
        QFETCH(QString, note);
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.set(code, {200, file});
        const Run run = startEmbedded({{"PELLORY_CHART_URL", upstream.baseUrl()}, {"LC_ALL", "C.UTF-8"}},
                                      {"add:" + code + ":NYSE Stock Exchanges (NYS)", "cells", "close"});
        QCOMPARE(run.exitCode, 0);
        note.replace("{host}", QUrl(upstream.baseUrl()).authority());
        QCOMPARE(run.report, (QStringList{"cells1=" + cells, "note1=" + note}));
    }

    // A list saved earlier shows its prices as old, with the time its file was written; with an interval set
    // the program refreshes them once as soon as its window shows, with none it leaves them until asked.
    void savedPricesShowAsOldUntilTheStartRefresh_data() {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("upstreamRequests"); // per code, over both starts
        QTest::newRow("interval set") << "5" << 2;
        QTest::newRow("no interval") << "0" << 1;
    }
    void savedPricesShowAsOldUntilTheStartRefresh() {
        QFETCH(QString, interval);
        QFETCH(int, upstreamRequests);
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        const QStringList codes{"EURUSD", "PENNY", "IBM"};
        upstream.set("EURUSD", {200, "currency-pair.json"});
        upstream.set("PENNY", {200, "penny-share.json"});
        upstream.set("IBM", {200, "us-equity.json"});
        const QMap<QString, QString> variables{{"PELLORY_CHART_URL", upstream.baseUrl()},
                                               {"LC_ALL", "C.UTF-8"}};
        QStringList adding;
        for (const QString& code : codes) {
            adding << "add:" + code + ":NYSE Stock Exchanges (NYS)";
        }
        QCOMPARE(startEmbedded(variables, adding + QStringList{"interval:" + interval, "close"}).exitCode, 0);
        const QString written = QFileInfo(listFile()).lastModified().toString("yyyy-MM-dd HH:mm");
        const QByteArray saved = readAll(listFile());

        const Run run = startEmbedded(variables, {"cells", "settle", "tips", "close"});
        QCOMPARE(run.exitCode, 0);
        const QString old = "Prices from the saved list of " + written + ".";
        // Before any refresh: the saved figures, exactly as stored, each marked old (arrows are not kept).
        QCOMPARE(
            run.report.mid(0, 6),
            (QStringList{
                "cells1=EURUSD|1.0436|-0.0012|-0.115 %|1.0447|1.0462|1.0421|1.0436|0.0", "note1=" + old,
                "cells2=PENNY|0.0345|0.0015|4.545 %|0.0335|0.036|0.033|0.0345|1,234,567.0", "note2=" + old,
                "cells3=IBM|168.97|2.12|1.271 %|167.0|169.87|166.3|168.97|3,277,498.0", "note3=" + old}));
        const QStringList tips = run.report.filter(QRegularExpression("^tip"));
        QCOMPARE(tips.size(), 3);
        for (const QString& tip : tips) {
            if (upstreamRequests == 2) {
                QVERIFY2(tip.contains(QRegularExpression("^tip\\d=Prices in [^/]+ / Last trade ")),
                         qPrintable(tip));
            } else {
                QVERIFY2(tip.endsWith("=" + old), qPrintable(tip));
            }
        }
        for (const QString& code : codes) {
            QCOMPARE(upstream.requests(code), upstreamRequests);
        }
        // The list file keeps its format: a refresh at start writes the same figures back.
        QCOMPARE(readAll(listFile()), saved);
    }

    // Made-up prices are never taken for real ones: the caption says so, and so does each quoted code, to
    // the eye and to a screen reader, after the name and currency the demo source knows of it.
    void demoSourceSaysSoInTheCaptionAndOnEachQuotedCode() {
        const Run run = startEmbedded({{"PELLORY_QUOTE_SOURCE", "demo"}},
                                      {"add:ibm:NYSE Stock Exchanges (NYS)",
                                       "add:bhp:Australian Stock Exchange (ASX)", "tips", "close"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.report.size(), 5);
        QCOMPARE(run.report[0], "caption=Pellory - Provided by Tavrune Software - demo prices");
        // The sample list's company and its market's currency first; the demo's time of trade is the moment
        // it made the price up.
        const QString named[] = {
            "International Business Machines Corporation – prices in US dollar \\(USD\\)",
            "BHP Group Limited – prices in Australian dollar \\(AUD\\)"};
        for (int row = 1; row <= 2; ++row) {
            const QRegularExpression labelled(
                QString("^(tip|description)%1=%2 / Last trade .*, exchange time\\. / "
                        "demo price$")
                    .arg(row)
                    .arg(named[row - 1]));
            QCOMPARE(run.report.filter(labelled).size(), 2);
        }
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
            // No interval yet, so the next start does not refresh by itself.
            QCOMPARE(start(answering.hostPort(), threeCodes() + QStringList{"close"}).exitCode, 0);
        }
        QCOMPARE(savedInterval(), "0");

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
        const QString dataList =
            QDir(TemporarySettings::DataFolder(copy_->folder.path())).filePath("watchlist.tvw");
        QVERIFY2(message.contains(dataList + ": "), qPrintable(message));
        QCOMPARE(savedInterval(), "7");
        QCOMPARE(readAll(listFile()), saved);
        const QStringList lists =
            QDir(copy_->folder.path()).entryList({"watchlist.tvw*"}, QDir::AllEntries | QDir::Hidden);
        QCOMPARE(lists, QStringList{"watchlist.tvw"});
        QVERIFY(!QFileInfo::exists(dataList));
    }
};

PELLORY_TEST_MAIN(test_endtoend, TestEndToEnd, QCoreApplication)
#include "test_endtoend.moc"
