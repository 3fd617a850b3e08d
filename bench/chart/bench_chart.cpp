// Times the chart window: painting 2,000 bars with volume at 1200×600, the memory an open window adds, how
// soon a window shows a range its service already holds, and what open windows add to a refresh's upstream
// requests. Prints Markdown.
#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"
#include "chart/PriceChart.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/support/ChartFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Bars = 2000;
constexpr int Paints = 60;
constexpr int Opens = 20;

// Daily bars of a seeded walk, every figure given.
ChartBars Walk(int count, ChartRange range) {
    ChartBars chart;
    chart.range = range;
    chart.granularity = QStringLiteral("1d");
    chart.granularitySpan = std::chrono::hours(24);
    chart.details.code = QStringLiteral("BENCH");
    chart.details.name = QStringLiteral("Bench Corp.");
    chart.details.currency = QStringLiteral("USD");
    chart.details.priceHint = 2;
    chart.details.validRanges = {range};
    std::mt19937 random(7);
    std::normal_distribution<double> step(0, 1.5);
    std::uniform_real_distribution<double> volume(1e5, 5e6);
    double close = 100;
    QDateTime day(QDate(2017, 1, 2), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i, day = day.addDays(1)) {
        const double open = close;
        close = std::max(1.0, close + step(random));
        chart.bars.push_back({day, open, std::max(open, close) + 0.5, std::min(open, close) - 0.5, close,
                              std::round(volume(random)), ChartBar::Session::Regular});
    }
    return chart;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ResidentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Answers as the service does for a range it keeps: at once, on the window's thread.
ChartService KeptService(const ChartBars& chart) {
    ChartService service;
    service.chart = [chart](const QString&, ChartRange, QObject* context,
                            std::function<void(const ChartAnswer&)> done) {
        ChartAnswer answer;
        answer.outcome = ChartAnswer::Outcome::Bars;
        answer.chart = chart;
        answer.fetchedAt = QDateTime::currentDateTime();
        QTimer::singleShot(0, context, [done, answer] { done(answer); });
    };
    service.details = [chart](const QString&) { return std::optional<ChartDetails>(chart.details); };
    return service;
}

// The upstream requests one refresh of five codes sends through the program's own service, with or without
// the codes' chart windows asking again as the list's window has them do: the service is handed the list
// ahead of the rows, as a refresh hands it, and the windows are told the list refreshed. The clock moves past
// the one-day chart's keep time first, so no kept chart answers in a window's place.
struct RefreshCount {
    ChartFixture upstream;
    std::shared_ptr<std::atomic<qint64>> seconds = std::make_shared<std::atomic<qint64>>(1'800'000'000);
    std::unique_ptr<EmbeddedQuoteService> service;
    std::vector<std::string> codes;

    RefreshCount() {
        SourceSettings settings;
        settings.name = "live";
        settings.chartUrl = upstream.baseUrl().toStdString();
        settings.clock = [seconds = seconds] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
        };
        for (int i = 0; i < 5; ++i) {
            codes.push_back("C" + std::to_string(i));
            upstream.set(QString::fromStdString(codes.back()), {200, QStringLiteral("day-prepost.json")});
        }
        service = std::make_unique<EmbeddedQuoteService>(settings);
    }
    // Requests until the upstream has seen `expected` more, or a second has passed without one.
    int refresh(QApplication& app, ChartWindows* windows, int expected) {
        *seconds += 61;
        const int before = upstream.allRequests();
        service->Prefetcher()(codes);
        if (windows) {
            windows->ListRefreshed();
        }
        QElapsedTimer quiet;
        quiet.start();
        int seen = before;
        while (quiet.elapsed() < 1000 && seen - before < expected + 5) {
            app.processEvents(QEventLoop::AllEvents, 20);
            if (upstream.allRequests() != seen) {
                seen = upstream.allRequests();
                quiet.restart();
            }
        }
        return seen - before;
    }
};

void Row(const char* what, double value, const char* goal) {
    std::printf("| %s | %.2f | %s |\n", what, value, goal);
    std::fflush(stdout);
}

void Row(const char* what, int value, const char* goal) {
    std::printf("| %s | %d | %s |\n", what, value, goal);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const ChartBars chart = Walk(Bars, ChartRange::FiveYears);

    std::printf("## Chart window\n\n| step | value | goal |\n| --- | --- | --- |\n");

    // Painting alone, into an image the size of a large chart.
    for (const bool candles : {false, true}) {
        PriceChart view;
        view.resize(1200, 600);
        view.SetChart(chart, ChartFigures(chart.details));
        view.SetCandles(candles);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> times;
        for (int i = 0; i < Paints; ++i) {
            image.fill(Qt::white);
            QElapsedTimer timer;
            timer.start();
            view.render(&image);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        Row(candles ? "paint 2,000 candles with volume at 1200×600, median ms"
                    : "paint a line of 2,000 closes with volume at 1200×600, median ms",
            Median(times), "≤ 8");
    }

    // The list's window stands in as the owner, shown before anything is measured.
    QWidget owner;
    owner.resize(724, 500);
    owner.show();
    app.processEvents();
    const ChartService service = KeptService(chart);

    // Memory: the first window opened, drawn and its table shown once, against the owner alone; it stays open
    // while the others come and go.
    const double before = ResidentMiB();
    auto* window = new ChartWindow(QStringLiteral("BENCH"), service, &owner);
    window->show();
    const QLabel* readout = window->findChild<QLabel*>(QStringLiteral("readout"));
    QElapsedTimer wait;
    wait.start();
    while (readout->text().isEmpty() && wait.elapsed() < 5000) {
        app.processEvents();
    }
    window->findChild<QTableView*>(QStringLiteral("priceTable"))->show();
    window->repaint();
    app.processEvents();
    Row("memory an open chart window of 2,000 bars adds, MiB", ResidentMiB() - before, "≤ 10");

    // The time from the ask to the window on screen with the kept range drawn.
    std::vector<double> shown;
    for (int i = 0; i < Opens; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto* another = new ChartWindow(QStringLiteral("BENCH"), service, &owner);
        another->show();
        const QLabel* told = another->findChild<QLabel*>(QStringLiteral("readout"));
        while (told->text().isEmpty() && timer.elapsed() < 5000) {
            app.processEvents();
        }
        another->repaint();
        shown.push_back(double(timer.nsecsElapsed()) / 1e6);
        delete another;
        app.processEvents();
    }
    Row("a window shown with a kept range of 2,000 bars, from the ask, median ms", Median(shown), "≤ 100");

    // A refresh with five chart windows open on one day, against the same refresh without them. Their quotes
    // are fetched first and the windows' first asks settle, so the refreshes below differ in the windows'
    // asks alone.
    RefreshCount count;
    ChartWindows windows(&owner, {count.service->ChartCaller(), count.service->DetailsCaller(), {}});
    for (const std::string& code : count.codes) {
        windows.Open(QString::fromStdString(code));
    }
    count.refresh(app, nullptr, 10);
    const int alone = count.refresh(app, nullptr, 5);
    const int withWindows = count.refresh(app, &windows, 10);
    Row("upstream requests a refresh of 5 codes adds with their 5 chart windows open on 1D",
        withWindows - alone, "≤ 5");

    // Another window of a code whose day the service keeps: the answer comes from what is kept.
    const ChartService own{count.service->ChartCaller(), count.service->DetailsCaller(), {}};
    const int requestsBefore = count.upstream.allRequests();
    std::vector<double> kept;
    for (int i = 0; i < Opens; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto* again = new ChartWindow(QStringLiteral("C0"), own, &owner);
        again->show();
        const QLabel* told = again->findChild<QLabel*>(QStringLiteral("readout"));
        while (told->text().isEmpty() && timer.elapsed() < 5000) {
            app.processEvents();
        }
        again->repaint();
        kept.push_back(double(timer.nsecsElapsed()) / 1e6);
        delete again;
        app.processEvents();
    }
    Row("a window shown with a day the program's own service keeps, from the ask, median ms", Median(kept),
        "≤ 100");
    Row("upstream requests those windows sent", count.upstream.allRequests() - requestsBefore, "0");

    for (const std::string& code : count.codes) {
        windows.Find(QString::fromStdString(code))->showMinimized();
    }
    const int minimised = count.refresh(app, &windows, 10);
    Row("upstream requests it adds with those 5 windows minimised", minimised - alone, "0");

    return readout->text().isEmpty() ? 1 : 0;
}
