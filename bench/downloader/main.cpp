// Quotes per second through clsDownloader on loopback, requests and connections per quote, and the longest
// stall of the event loop while a request waits on a slow server. Prints Markdown lines.
#include "bench/LongestStall.h"
#include "downloader/clsDownloader.h"
#include "tests/support/QuoteServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Quotes = 300;

// One quote the way the quote request makes it.
void quote(const QString& url, const QString& file) {
    clsDownloader d;
    d.setUrl(url);
    d.setLocalFile(file);
    d.StartDownload();
    d.Disconnect();
    d.CancelDownload();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = dir.filePath("tvdata.tmp");

    {
        QuoteServer server;
        quote(server.quoteUrl("WARM"), file);
        server.resetStats();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Quotes; ++i) {
            quote(server.quoteUrl("ABC"), file);
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const auto stats = server.stats();
        out << "- quotes per second on loopback: " << qRound(Quotes / seconds) << " (" << Quotes
            << " quotes)\n";
        out << "- requests per quote: " << double(stats.value("requests")) / Quotes << "\n";
        out << "- connections per quote: " << double(stats.value("connections")) / Quotes << "\n";
    }

    {
        QuoteServer slow({"--delay", "500"});
        QElapsedTimer clock;
        clock.start();
        const qint64 longest = LongestStall([&] { quote(slow.quoteUrl("SLOW"), file); });
        const qint64 total = clock.elapsed();
        out << "- longest event loop stall while a quote waits on a server with a 500 ms delay: " << longest
            << " ms (goal: under 30 ms; the quote took " << total << " ms)\n";
    }
    return 0;
}
