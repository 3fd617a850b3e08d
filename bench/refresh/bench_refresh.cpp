// Rows per second of a whole watch list refresh against quote-server on loopback, the wall time against the
// floor the server's delay sets (two requests per row), the client's CPU time per row, and the longest
// stall of the event loop while a refresh waits on a slow server. Prints Markdown lines.
#include "GridControl.h"
#include "LongestStall.h"
#include "PictureBox.h"
#include "QuoteServer.h"
#include "WatchListRefresh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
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

    explicit Window(int rows) {
        grid.SetColumnCount(10);
        for (int row = 1; row <= rows; ++row)
            grid.AddItem(QString("\tS%1.AX").arg(row));
        bar.resize(257, 15);
    }
    void refresh() { RefreshWatchList(RefreshTarget{&grid, &bar, QPixmap(), QPixmap(), {}}); }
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir temp;
    qputenv("TEMP", QFile::encodeName(temp.path()));

    for (const int delay : {0, 5, 20}) {
        QuoteServer server({"--delay", QString::number(delay)});
        for (const int rows : {100, 1000}) {
            const Run run = refreshAgainst(server, rows);
            out << "- " << rows << " rows, server delay " << delay
                << " ms: " << qRound(rows / run.wallSeconds) << " rows per second";
            if (delay > 0) {
                const double floor = 2.0 * rows * delay / 1000.0;
                out << ", wall time " << QString::number(run.wallSeconds / floor, 'f', 3)
                    << " times the floor of two requests per row";
                if (delay == 5)
                    out << " (goal: at most 1.15)";
            } else {
                out << ", client CPU " << QString::number(run.cpuSeconds / rows * 1e6, 'f', 0)
                    << " µs per row";
            }
            out << "\n";
            out.flush();
        }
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
