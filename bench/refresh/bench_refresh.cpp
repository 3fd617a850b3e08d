// Rows per second of a whole watch list refresh against quote-server on loopback, the wall time against the
// floor the server's delay sets (two requests per row) and against the bare libcurl pair of requests of each
// row against the same server in the same run, the client's CPU time per row, the longest
// stall of the event loop while a refresh waits on a slow server, a refresh against a silent service and
// against a refused port, the time from Close to the end of the program while a request waits, and a refresh
// through the program's own service asking a stand-in for the chart endpoint beside the same refresh straight
// at quote-server, a refresh of live codes through the program's own service with the stand-in answering
// after a round trip's delay or not at all, Close while a name lookup hangs, and the client CPU of a refresh
// of the longest list with a thousand alerts, none firing, beside the same refresh with none. Prints Markdown
// lines. With --alerts, --silent-chart or --own-service it runs that case alone; with --rows the refreshes at
// each server delay and their bare libcurl pairs alone, with --rows DELAY those at that delay.
#include "alerts/DBusNotifier.h"
#include "app/AlertWatch.h"
#include "app/QuoteServiceStart.h"
#include "app/frmWatchList.h"
#include "app/modmain.h"
#include "bench/LongestStall.h"
#include "bench/refresh/BarePair.h"
#include "downloader/Pump.h"
#include "quotes/PictureBox.h"
#include "quotes/QuoteEndpoint.h"
#include "quotes/WatchListRefresh.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/PrivateNetwork.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TemporarySettings.h"
#include "watchlist/GridControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Window {
    GridControl grid;
    PictureBox bar;
    QuoteEndpoint endpoint;

    explicit Window(int rows, const QString& prefix = QStringLiteral("S"),
                    QuoteEndpoint quoteEndpoint = ConfiguredQuoteEndpoint())
        : endpoint(std::move(quoteEndpoint)) {
        grid.SetColumnCount(10);
        for (int row = 1; row <= rows; ++row) {
            grid.AddItem(QString("\t%1%2.AX").arg(prefix).arg(row));
        }
        bar.resize(257, 15);
    }
    void refresh() { RefreshWatchList(RefreshTarget{&grid, &bar, {}, endpoint}); }
    // As the window refreshes: each fresh quote goes through the alerts' check, and the run ends with theirs.
    void refresh(AlertWatch& alerts) {
        AlertRun run;
        RefreshWatchList(RefreshTarget{&grid, &bar, {}, endpoint},
                         [&](int row, const QuoteRecord& quote) { alerts.Check(run, grid, row, quote); });
        alerts.Finish(run);
    }
};

struct Run {
    double wallSeconds;
    double cpuSeconds;
};

Run refreshAgainst(const QuoteServer& server, int rows) {
    qputenv("PELLORY_QUOTE_HOST", server.hostPort().toLatin1());
    Window window(rows);
    Window(1).refresh(); // warm up the connection code and the server
    QElapsedTimer clock;
    const double cpuBefore = cpuSeconds();
    clock.start();
    window.refresh();
    return Run{double(clock.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore};
}

// Client CPU seconds of a refresh of the longest list, with or without a thousand alerts of its codes that
// never fire (prices far above or below any the service gives, moves of more than 1,000 %). Fewest of two
// tries each, taken in turns.
struct AlertCost {
    double without;
    double with;
};
AlertCost refreshWithAlerts(const QuoteServer& server) {
    constexpr int Rows = 32767;
    constexpr int Alerts = 1000;
    qputenv("PELLORY_QUOTE_HOST", server.hostPort().toLatin1());
    AlertWatch alerts(std::make_unique<DBusNotifier>(QStringLiteral("bench"), QStringLiteral("bench")),
                      QString());
    for (int index = 0; index < Alerts; ++index) {
        Alert alert;
        alert.code = QString("S%1.AX").arg(index * (Rows / Alerts) + 1);
        alert.kind = AlertKind(index % 3);
        alert.value = alert.kind == AlertKind::Above ? 1e12 : alert.kind == AlertKind::Below ? 0 : 1000;
        alerts.Book().Add(alert);
    }
    alerts.Book().MarkSaved();
    Window window(Rows);
    Window(1).refresh(); // warm up the connection code and the server
    AlertCost cost{1e9, 1e9};
    // The first refresh of a list fills empty rows, which later ones find filled: it is not timed, and each
    // kind goes first once.
    window.refresh();
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const bool withAlerts : {attempt == 0, attempt != 0}) {
            const double before = cpuSeconds();
            if (withAlerts) {
                window.refresh(alerts);
            } else {
                window.refresh();
            }
            double& cpu = withAlerts ? cost.with : cost.without;
            cpu = std::min(cpu, cpuSeconds() - before);
        }
    }
    return alerts.Book().Changed() ? AlertCost{-1, -1} : cost;
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double secondsForTenRows(const QString& host) {
    qputenv("PELLORY_QUOTE_HOST", host.toLatin1());
    Window window(10);
    QElapsedTimer clock;
    clock.start();
    window.refresh();
    return double(clock.nsecsElapsed()) / 1e9;
}

constexpr int Attempts = 5;

// One refresh of the rows through the program's own service, started as the program starts it, with the
// live source asking the chart stand-in. A new service each time, so no answer comes from an earlier
// refresh's cache.
double refreshThroughOwnService(const ChartFixture& upstream, int rows) {
    qunsetenv("PELLORY_QUOTE_HOST");
    qputenv("PELLORY_QUOTE_SOURCE", "live");
    qputenv("PELLORY_CHART_URL", upstream.baseUrl().toLatin1());
    const StartedQuoteService started = StartQuoteService();
    if (!started.service) {
        return -1;
    }
    Window(1, "W", started.endpoint).refresh(); // warm up the connection code and the service
    Window window(rows, "S", started.endpoint);
    QElapsedTimer clock;
    clock.start();
    window.refresh();
    return double(clock.nsecsElapsed()) / 1e9;
}

// A refresh of 64 live codes through the program's own service while the chart stand-in takes every request
// and never answers: the first requests time out, the service rests, and the rest of the list is answered at
// once instead of being sent.
void silentChartRefresh(QTextStream& out) {
    constexpr int Rows = 64;
    // The upstream fetcher's allowance for one request.
    constexpr double RequestTimeout = 10;
    ChartFixture upstream;
    upstream.set("W1.AX", {200, "us-equity.json"});
    for (int row = 1; row <= Rows; ++row) {
        upstream.set(QString("S%1.AX").arg(row), {200, "us-equity.json", true});
    }
    const double seconds = refreshThroughOwnService(upstream, Rows);
    out << "- " << Rows << " live codes through the program's own service, chart stand-in silent: "
        << QString::number(seconds, 'f', 2) << " s (goal: at most " << RequestTimeout + 2
        << " s, one request timeout and 2 s), " << upstream.allRequests() - upstream.requests("W1.AX")
        << " upstream requests\n";
    out.flush();
}

// 100 rows through the program's own service beside the same refresh straight at quote-server, in turns;
// false when a server did not run.
bool ownServiceAgainstStraight(QTextStream& out) {
    constexpr int Rows = 100;
    ChartFixture upstream;
    upstream.setCompression(false);
    for (int row = 1; row <= Rows; ++row) {
        upstream.set(QString("S%1.AX").arg(row), {200, "us-equity.json"});
    }
    upstream.set("W1.AX", {200, "us-equity.json"});
    const QuoteServer server;
    // Taken in turns, so a busy moment of the machine weighs on both alike.
    double own = 1e9;
    double straight = 1e9;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        own = std::min(own, refreshThroughOwnService(upstream, Rows));
        straight = std::min(straight, refreshAgainst(server, Rows).wallSeconds);
    }
    if (own <= 0 || !upstream.isRunning() || !server.isRunning()) {
        return false;
    }
    out << "- " << Rows
        << " rows through the program's own service, chart stand-in answering at once: " << qRound(Rows / own)
        << " rows per second; straight at quote-server: " << qRound(Rows / straight) << " rows per second; "
        << QString::number(own / straight, 'f', 2) << " times the time (goal: at most 1.3; fastest of "
        << Attempts << ")\n";
    out.flush();
    return true;
}

const char* const CloseWhileWaiting = "--close-while-waiting";
const char* const SilentNameServer = "PELLORY_BENCH_SILENT_NAME_SERVER";

// In a process of its own: the program's window presses Update Watchlist and, once a request has waited
// half a second, Close; prints the monotonic time of the Close.
int closeWhileWaiting() {
    if (qEnvironmentVariableIsSet(SilentNameServer) && !OpenSilentNameServer()) {
        return 2;
    }
    QTimer::singleShot(0, [] {
        frmWatchList* window = modmain::frmWatchList;
        QElapsedTimer waited;
        waited.start();
        SetPumpHook([window, &waited] {
            if (waited.isValid() && waited.elapsed() > 500) {
                waited.invalidate();
                std::printf("%.6f\n", monotonicSeconds());
                std::fflush(stdout);
                window->findChild<QPushButton*>(QStringLiteral("cmdExit"))->click();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        });
        window->findChild<GridControl*>(QStringLiteral("grdWatchList"))->AddItem("\tSILENT");
        window->findChild<QPushButton*>(QStringLiteral("cmdUpdate"))->click();
    });
    return modmain::Main();
}

// Seconds from Close to the end of the program's process while a request waits on a silent service, or in a
// network of its own where every name lookup hangs when privately is set; -1 when the program did not end
// within a minute. The variables are added to the child's environment; an empty one is removed from it.
double closeToEnd(const QString& host, const QString& folder, bool privately = false,
                  const QMap<QString, QString>& variables = {}) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLORY_QUOTE_HOST", host);
    TemporarySettings::AddTo(environment, folder);
    for (auto variable = variables.begin(); variable != variables.end(); ++variable) {
        if (variable.value().isEmpty()) {
            environment.remove(variable.key());
        } else {
            environment.insert(variable.key(), variable.value());
        }
    }
    QStringList command{QCoreApplication::applicationFilePath(), CloseWhileWaiting};
    if (privately) {
        environment.insert(SilentNameServer, "1");
        command = PrivateNetworkCommand(folder, command.first(), command.mid(1));
    }
    child.setProcessEnvironment(environment);
    child.start(command.first(), command.mid(1));
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    const double ended = monotonicSeconds();
    bool ok = false;
    const double closed = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok && child.exitCode() == 0 ? ended - closed : -1;
}

// The quote URLs of a refresh of the rows.
QStringList quoteUrls(const QuoteServer& server, int rows) {
    QStringList urls;
    for (int row = 1; row <= rows; ++row) {
        urls.append(server.quoteUrl(QString("S%1.AX").arg(row)));
    }
    return urls;
}

// The fastest of a few refreshes of the rows and the fastest of as many bare pairs, taken in turns, so that
// a busy moment of the machine spoils neither; a failed pair gives a negative time.
struct RowsAttempts {
    Run run{1e9, 1e9};
    double pairSeconds = 1e9;
};
RowsAttempts fastestOf(int attempts, const QuoteServer& server, int rows) {
    RowsAttempts best;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const Run run = refreshAgainst(server, rows);
        if (run.wallSeconds < best.run.wallSeconds) {
            best.run = run;
        }
        const double pair = BarePairSeconds(quoteUrls(server, rows));
        best.pairSeconds = pair < 0 ? pair : std::min(best.pairSeconds, pair);
        if (pair < 0) {
            break;
        }
    }
    return best;
}

// Refreshes of 100 and 1,000 rows at each server delay, with the bare libcurl pair of every row against the
// same server right after: a row's wall time against that pair, and at a delay against the floor the delay
// sets; at the delays with a goal, the fastest of a few each (five of the short runs at 0 ms, three at 5 ms).
// Only the delay asked for when one is.
void rowsAtEachDelay(QTextStream& out, std::optional<int> delayAlone) {
    for (const int delay : {0, 5, 20}) {
        if (delayAlone && delay != *delayAlone) {
            continue;
        }
        QuoteServer server({"--delay", QString::number(delay)});
        const int attempts = delay == 0 ? 5 : delay == 5 ? 3 : 1;
        for (const int rows : {100, 1000}) {
            const RowsAttempts best = fastestOf(attempts, server, rows);
            const Run& run = best.run;
            const double pair = best.pairSeconds / rows;
            const double row = run.wallSeconds / rows;
            out << "- " << rows << " rows, server delay " << delay
                << " ms: " << qRound(rows / run.wallSeconds) << " rows per second";
            if (delay > 0) {
                const double floor = 2.0 * delay / 1000.0;
                out << ", wall time " << QString::number(row / floor, 'f', 3)
                    << " times the floor of two requests per row";
                if (delay == 5) {
                    out << " (goal: at most 1.10)";
                }
            }
            out << ", client CPU " << QString::number(run.cpuSeconds / rows * 1e6, 'f', 0) << " µs per row";
            out << "; a row " << QString::number(row * 1e3, 'f', 3) << " ms, ";
            if (pair <= 0) {
                out << "the bare libcurl HEAD (HTTP/1.0) + GET pair against the same server failed";
            } else {
                out << QString::number(row / pair, 'f', 2)
                    << " times the bare libcurl HEAD (HTTP/1.0) + GET pair against the same server ("
                    << QString::number(pair * 1e3, 'f', 3) << " ms)";
                if (delay == 0) {
                    out << " (goal: at most 2.0)";
                }
            }
            if (attempts > 1) {
                out << "; fastest of " << attempts << " each";
            }
            out << "\n";
            out.flush();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir temp;
    qputenv("TEMP", QFile::encodeName(temp.path()));
    if (argc > 1 && QByteArray(argv[1]) == CloseWhileWaiting) {
        return closeWhileWaiting();
    }
    QTextStream out(stdout);

    if (argc > 1 && QByteArray(argv[1]) == "--silent-chart") {
        silentChartRefresh(out);
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--own-service") {
        return ownServiceAgainstStraight(out) ? 0 : 1;
    }
    const bool alertsAlone = argc > 1 && QByteArray(argv[1]) == "--alerts";
    const bool rowsAlone = argc > 1 && QByteArray(argv[1]) == "--rows";
    std::optional<int> delayAlone;
    if (rowsAlone && argc > 2) {
        delayAlone = QByteArray(argv[2]).toInt();
    }
    if (rowsAlone) {
        rowsAtEachDelay(out, delayAlone);
        return 0;
    }
    {
        const QuoteServer server;
        const AlertCost cost = refreshWithAlerts(server);
        if (cost.with < 0) {
            return 1;
        }
        out << "- 32,767 rows with 1,000 alerts, none firing: client CPU "
            << QString::number(cost.with, 'f', 2)
            << " s; with none: " << QString::number(cost.without, 'f', 2) << " s; "
            << QString::number((cost.with / cost.without - 1) * 100, 'f', 1)
            << " % more (goal: at most 5 %; fewest of 2)\n";
        out.flush();
        if (alertsAlone) {
            return 0;
        }
    }

    {
        QuoteServer silent({"--delay", "3600000"});
        out << "- 10 rows against a service that never answers: "
            << QString::number(secondsForTenRows(silent.hostPort()), 'f', 1) << " s (goal: under 60 s)\n";
        out << "- 10 rows against a port nothing listens on: "
            << QString::number(secondsForTenRows("127.0.0.1:1"), 'f', 3) << " s (goal: under 2 s)\n";
        out << "- Close to the end of the program while a request waits on a silent service: "
            << QString::number(closeToEnd(silent.hostPort(), temp.path()), 'f', 3)
            << " s (goal: under 1 s)\n";
        out.flush();
    }

    if (const QString unavailable = PrivateNetworkUnavailable(); !unavailable.isEmpty()) {
        out << "- Close while a name lookup hangs: not measured (" << unavailable << ")\n";
    } else {
        out << "- Close to the end of the program while the name lookup of a quote host given by name hangs: "
            << QString::number(closeToEnd("quotes.hanging.test:8765", temp.path(), true), 'f', 3)
            << " s (goal: under 1 s)\n";
        out << "- Close to the end of the program while its own service's name lookup for the chart endpoint "
               "hangs: "
            << QString::number(closeToEnd({}, temp.path(), true,
                                          {{"PELLORY_QUOTE_HOST", {}},
                                           {"PELLORY_QUOTE_SOURCE", "live"},
                                           {"PELLORY_CHART_URL", "http://chart.hanging.test/chart/"}}),
                               'f', 3)
            << " s (goal: under 1 s)\n";
    }
    out.flush();

    {
        // A round trip to the real endpoint takes about 300 ms; one after another the rows would take 6 s
        // and 15 s.
        constexpr int RoundTripMs = 300;
        ChartFixture upstream;
        upstream.setCompression(false);
        upstream.setDelay(RoundTripMs);
        for (int row = 1; row <= 50; ++row) {
            upstream.set(QString("S%1.AX").arg(row), {200, "us-equity.json"});
        }
        upstream.set("W1.AX", {200, "us-equity.json"});
        for (const auto& [rows, goal, floor] : {std::tuple{20, 1.5, 0.9}, std::tuple{50, 2.5, 2.1}}) {
            upstream.resetCounts();
            const double seconds = refreshThroughOwnService(upstream, rows);
            int asked = 0;
            for (int row = 1; row <= rows; ++row) {
                asked += upstream.requests(QString("S%1.AX").arg(row));
            }
            out << "- " << rows
                << " live codes through the program's own service, chart stand-in answering after "
                << RoundTripMs << " ms: " << QString::number(seconds, 'f', 2) << " s (goal: at most " << goal
                << " s; the floor at 8 at a time: " << floor << " s), " << asked
                << " upstream requests; upstream connections opened, the warm-up's included: "
                << upstream.connections() << "\n";
            out.flush();
        }
    }

    silentChartRefresh(out);

    rowsAtEachDelay(out, std::nullopt);

    if (!ownServiceAgainstStraight(out)) {
        return 1;
    }

    {
        QuoteServer slow({"--delay", "500"});
        qputenv("PELLORY_QUOTE_HOST", slow.hostPort().toLatin1());
        Window window(2);
        QElapsedTimer clock;
        clock.start();
        const qint64 longest = LongestStall([&] { window.refresh(); });
        const qint64 total = clock.elapsed();
        out << "- longest event loop stall during a refresh of 2 rows against a server with a 500 ms delay: "
            << longest << " ms (the refresh took " << total << " ms)\n";
    }
    return 0;
}
