// Times start-up and shut-down with the largest watch list, 32,767 entries: the window built and shown as
// Main does it, the load alone, the save at close; then the real program in a process of its own for its CPU
// use while it waits for the next refresh, once the refresh it runs at start has ended, and for its peak
// memory, with every row stale on a refusing quote host and again with every row on demo prices; then the
// time from starting the program to its window shown, with its own quote service and with a configured quote
// host; last, with 50 codes through the program's own service and a chart stand-in that answers at once, the
// time from start to the window shown and to the end of the refresh at start. Prints Markdown lines.
#include "app/frmWatchList.h"
#include "app/modmain.h"
#include "bench/startup/ChildProcess.h"
#include "core/Columns.h"
#include "core/UserSettings.h"
#include "core/WatchList.h"
#include "quotes/PictureBox.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/TemporarySettings.h"
#include "watchlist/GridControl.h"
#include "watchlist/IntervalSetting.h"
#include "watchlist/WatchListGrid.h"
#include "watchlist/WatchListStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int Entries = GridControl::MaxRows - 1;
const char* const EntriesText = "32,767";
// Long enough that no refresh falls due while the program is watched.
const QString IntervalMinutes = QStringLiteral("60");
constexpr int IdleSeconds = 60;

void line(const char* what, qint64 value, const char* unit) {
    std::printf("- %s with %s entries: %lld %s\n", what, EntriesText, static_cast<long long>(value), unit);
    std::fflush(stdout);
}

void writeList(const QString& file) {
    WatchList list(ColumnCount);
    for (int entry = 0; entry < Entries; ++entry) {
        ListRow values(ColumnCount);
        values[CodeColumn] = QStringLiteral("C%1.AX").arg(entry);
        list.Append(std::move(values));
    }
    list.Save(file);
}

QPixmap deletePicture() {
    QPixmap picture(19, 19);
    picture.fill(Qt::white);
    return picture;
}

// The steps Main takes: the window is created (its load handler reads the list) and shown, and the first
// events are handled until the window is on screen.
bool measureInProcess(QApplication& app, const QString& file) {
    {
        GridControl grid;
        SetUpWatchListGrid(grid);
        QElapsedTimer timer;
        timer.start();
        LoadWatchList(grid, deletePicture(), file);
        line("load alone", timer.elapsed(), "ms");
        if (grid.Rows() != Entries + 1) {
            return false;
        }
    }

    QElapsedTimer timer;
    timer.start();
    const auto window = std::make_unique<frmWatchList>(WatchListPlaces{file, file});
    window->show();
    app.processEvents();
    constexpr int MostPumps = 100;
    for (int pump = 0; pump < MostPumps && !(window->windowHandle() && window->windowHandle()->isExposed());
         ++pump) {
        app.processEvents();
    }
    line("time to window shown", timer.elapsed(), "ms");
    if (!window->isVisible() ||
        window->findChild<GridControl*>(QStringLiteral("grdWatchList"))->Rows() != Entries + 1) {
        return false;
    }

    timer.restart();
    window->close();
    line("save at close", timer.elapsed(), "ms");
    return !window->isVisible();
}

// Waits until the program has finished starting, the refresh at start included (every request of it is
// refused): its CPU time stops growing. False when it ended or never settled.
bool waitUntilQuiet(QProcess& program) {
    constexpr int StepMs = 500;
    constexpr int MostSteps = 1200;
    constexpr qint64 QuietCpuMs = 20;
    qint64 before = CpuMilliseconds(program.processId());
    for (int step = 0; step < MostSteps; ++step) {
        if (program.waitForFinished(StepMs)) {
            return false;
        }
        const qint64 now = CpuMilliseconds(program.processId());
        if (step >= 2 && now >= 0 && now - before < QuietCpuMs) {
            return true;
        }
        before = now;
    }
    return false;
}

// The real program's peak memory with the list, both ways its rows end the refresh at start.
constexpr int PeakGoalMiB = 64;

void peakLine(const char* rows, qint64 pid) {
    std::printf(
        "- peak memory (VmHWM) of the real program with %s entries, %s: %lld MiB (goal: at most %d MiB)\n",
        EntriesText, rows, static_cast<long long>(PeakResidentKiB(pid) / 1024), PeakGoalMiB);
    std::fflush(stdout);
}

// The real program on a copy of the list in a folder of its own: once the refresh at start has ended, its CPU
// use over a minute while it waits for the next refresh (with measureIdle), then its peak memory.
bool measureRealProgram(const QTemporaryDir& dir, const QString& file, const QString& name,
                        const QProcessEnvironment& environment, const char* rows, bool measureIdle) {
    const QString folder = dir.filePath(name);
    const QString program = folder + QStringLiteral("/pellory");
    if (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(PELLORY), program) ||
        !QFile::copy(file, folder + QStringLiteral("/watchlist.tvw"))) {
        return false;
    }

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, {});
    if (!process.waitForStarted(30000)) {
        return false;
    }

    bool ok = waitUntilQuiet(process);
    if (ok && measureIdle) {
        const qint64 cpuBefore = CpuMilliseconds(process.processId());
        QElapsedTimer timer;
        timer.start();
        const bool ended = process.waitForFinished(IdleSeconds * 1000);
        const qint64 cpuAfter = CpuMilliseconds(process.processId());
        const qint64 wallMs = timer.elapsed();
        ok = !ended && cpuBefore >= 0 && cpuAfter >= 0;
        if (ok) {
            std::printf(
                "- idle CPU over %lld s with the timer armed (%s min) and %s entries: %lld ms (%.3f %%)\n",
                static_cast<long long>(wallMs / 1000), qPrintable(IntervalMinutes), EntriesText,
                static_cast<long long>(cpuAfter - cpuBefore), 100.0 * (cpuAfter - cpuBefore) / wallMs);
        }
    }
    if (ok) {
        peakLine(rows, process.processId());
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    return ok;
}

// Every row stale, each with its own note, after a refresh that the configured host refused; then every row
// with demo prices from the program's own service after a refresh of them all (about half a minute on an idle
// machine; waitUntilQuiet bounds the wait at ten minutes).
bool measureRealPrograms(const QTemporaryDir& dir, const QString& file) {
    QProcessEnvironment refused = QProcessEnvironment::systemEnvironment();
    refused.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcessEnvironment demo = refused;
    demo.remove(QStringLiteral("PELLORY_QUOTE_HOST"));
    demo.insert(QStringLiteral("PELLORY_QUOTE_SOURCE"), QStringLiteral("demo"));
    return measureRealProgram(dir, file, QStringLiteral("program"), refused,
                              "every row stale on a quote host that refuses", true) &&
           measureRealProgram(dir, file, QStringLiteral("demo"), demo,
                              "every row on demo prices from the program's own service", false);
}

const char* const TimeToWindow = "--time-to-window";
constexpr int Starts = 5;

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// In a process of its own, started as the program starts: prints the monotonic time once the window is shown
// and the event loop runs, then closes the window.
int timeToWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QTimer::singleShot(0, [] {
        std::printf("%.6f\n", monotonicSeconds());
        std::fflush(stdout);
        modmain::frmWatchList->close();
    });
    return modmain::Main();
}

// Milliseconds from starting a copy of this program in its timing role to its window shown; -1 when the start
// failed.
double startToWindowMs(const QString& program, const QProcessEnvironment& environment) {
    QProcess child;
    child.setProcessEnvironment(environment);
    const double started = monotonicSeconds();
    child.start(program, {TimeToWindow});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(10000);
        return -1;
    }
    bool ok = false;
    const double shown = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
               ? (shown - started) * 1000
               : -1;
}

const char* const TimeToRefresh = "--time-to-refresh";
constexpr int RefreshedCodes = 50;

// In a process of its own, started as the program starts on a list with an interval: prints the monotonic
// time once the window is shown and the event loop runs, and again when the refresh at start has drawn
// "Update Complete"; then closes the window.
int timeToRefresh(int argc, char** argv) {
    QApplication app(argc, argv);
    QTimer::singleShot(0, [] {
        std::printf("%.6f\n", monotonicSeconds());
        std::fflush(stdout);
        auto* bar = modmain::frmWatchList->findChild<PictureBox*>(QStringLiteral("picBar"));
        QObject::connect(bar, &PictureBox::Printed, bar, [](const QString& label) {
            if (!label.startsWith(QStringLiteral("Update Complete")) || !modmain::frmWatchList) {
                return;
            }
            std::printf("%.6f\n", monotonicSeconds());
            std::fflush(stdout);
            modmain::frmWatchList->close();
        });
    });
    // Never more than a minute, whatever happens.
    QTimer::singleShot(60000, [] {
        if (modmain::frmWatchList) {
            modmain::frmWatchList->close();
        }
    });
    return modmain::Main();
}

// Start to window shown and to the refresh at start complete, in ms, for a list of 50 codes with their saved
// prices and an interval, through the program's own service; the chart stand-in answers every code at once.
// The fastest of a few starts, each on a fresh copy of the list (the program saves it at close).
bool measureRefreshAtStart(const QTemporaryDir& dir) {
    const QString folder = dir.filePath(QStringLiteral("refresh"));
    const QString program = folder + QStringLiteral("/bench_startup");
    if (!QDir().mkpath(folder) || !QFile::copy(QCoreApplication::applicationFilePath(), program)) {
        return false;
    }
    ChartFixture upstream;
    if (!upstream.isRunning()) {
        return false;
    }
    upstream.setCompression(false);
    WatchList list(ColumnCount);
    for (int entry = 0; entry < RefreshedCodes; ++entry) {
        const QString code = QStringLiteral("R%1").arg(entry);
        upstream.set(code, {200, QStringLiteral("us-equity.json")});
        ListRow values(ColumnCount);
        values[CodeColumn] = code;
        values[LastColumn] = 100.0 + entry;
        list.Append(std::move(values));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    TemporarySettings::AddTo(environment, folder);
    environment.remove(QStringLiteral("PELLORY_QUOTE_HOST"));
    environment.insert(QStringLiteral("PELLORY_QUOTE_SOURCE"), QStringLiteral("live"));
    environment.insert(QStringLiteral("PELLORY_CHART_URL"), upstream.baseUrl());
    {
        // The child's settings file, in its own folder: the interval that asks for the refresh at start.
        QDir().mkpath(QFileInfo(TemporarySettings::SettingsFile(folder)).path());
        QSettings settings(TemporarySettings::SettingsFile(folder), QSettings::IniFormat);
        settings.setValue(UserSettings::InGroup(UserSettings::IntervalKey), IntervalMinutes);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            return false;
        }
    }

    double toWindow = 1e9;
    double toRefreshed = 1e9;
    for (int start = 0; start < Starts; ++start) {
        try {
            list.Save(folder + QStringLiteral("/watchlist.tvw"));
        } catch (const std::exception&) {
            return false;
        }
        QProcess child;
        child.setProcessEnvironment(environment);
        const double started = monotonicSeconds();
        child.start(program, {TimeToRefresh});
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished(10000);
            return false;
        }
        const QStringList times =
            QString::fromLatin1(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (times.size() != 2 || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            return false;
        }
        toWindow = std::min(toWindow, (times[0].toDouble() - started) * 1000);
        toRefreshed = std::min(toRefreshed, (times[1].toDouble() - started) * 1000);
    }
    std::printf("- %d codes through the program's own service, chart stand-in answering at once: start to "
                "window shown %.1f ms, start to the refresh at start complete %.1f ms (fastest of %d)\n",
                RefreshedCodes, toWindow, toRefreshed, Starts);
    std::printf("- chart requests per code over those %d starts: %d\n", Starts, upstream.requests("R0"));
    std::fflush(stdout);
    return true;
}

// The cost of the program's own quote service at start: the fastest of a few starts with an empty list,
// alternately with the service (live source, its chart address a refused loopback port) and with a quote
// host configured, each copy of the program in a folder of its own so its list lands there.
bool measureServiceStart(const QTemporaryDir& dir) {
    const QString folder = dir.filePath(QStringLiteral("starts"));
    const QString program = folder + QStringLiteral("/bench_startup");
    if (!QDir().mkpath(folder) || !QFile::copy(QCoreApplication::applicationFilePath(), program)) {
        return false;
    }
    QProcessEnvironment configured = QProcessEnvironment::systemEnvironment();
    TemporarySettings::AddTo(configured, folder);
    configured.insert(QStringLiteral("PELLORY_QUOTE_HOST"), QStringLiteral("127.0.0.1:9"));
    QProcessEnvironment own = configured;
    own.remove(QStringLiteral("PELLORY_QUOTE_HOST"));
    own.insert(QStringLiteral("PELLORY_QUOTE_SOURCE"), QStringLiteral("live"));
    own.insert(QStringLiteral("PELLORY_CHART_URL"), QStringLiteral("http://127.0.0.1:9/v8/finance/chart/"));

    double withService = 1e9;
    double without = 1e9;
    for (int start = 0; start < Starts; ++start) {
        const double a = startToWindowMs(program, own);
        const double b = startToWindowMs(program, configured);
        if (a < 0 || b < 0) {
            return false;
        }
        withService = std::min(withService, a);
        without = std::min(without, b);
    }
    std::printf("- start to window shown, empty list: %.1f ms with the program's own quote service, %.1f ms "
                "with a quote host configured; %.1f ms more (goal: under 20 ms more; fastest of %d)\n",
                withService, without, withService - without, Starts);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == TimeToWindow) {
        return timeToWindow(argc, argv);
    }
    if (argc > 1 && QByteArray(argv[1]) == TimeToRefresh) {
        return timeToRefresh(argc, argv);
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The settings, the data folder and the quote host stay inside this run; no refresh reaches the internet.
    TemporarySettings::UseIn(dir.path());
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return 1;
    }
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("PELLORY_QUOTE_HOST", "127.0.0.1:9");

    // The list is made with the core alone, before any application object exists.
    const QString file = dir.filePath(QStringLiteral("watchlist.tvw"));
    try {
        writeList(file);
    } catch (const std::exception&) {
        return 1;
    }
    QApplication app(argc, argv);
    // No refresh at start while the window alone is timed; the real program below starts with the interval.
    try {
        WriteInterval(QStringLiteral("0"));
    } catch (const std::exception&) {
        return 1;
    }
    if (!measureInProcess(app, file)) {
        return 1;
    }
    try {
        WriteInterval(IntervalMinutes);
    } catch (const std::exception&) {
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    line("peak memory of this benchmark process", usage.ru_maxrss / 1024, "MiB");
    return measureRealPrograms(dir, file) && measureServiceStart(dir) && measureRefreshAtStart(dir) ? 0 : 1;
}
