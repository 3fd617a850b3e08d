// How soon the code box's suggestions show once the typing pauses, when the program's own service has kept
// the text's answer, and how long the search mapping takes for a reply of 100 quotes. Prints Markdown lines.
#include "app/QuoteServiceStart.h"
#include "app/frmWatchList.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "quoteservice/SearchMapping.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/TemporarySettings.h"
#include "watchlist/CodeSuggestions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Timed typings only. The loop in measureKeptAnswer runs once more than this, because its first
// pass is not counted.
constexpr int Typings = 10;
constexpr int Mappings = 2000;

// Symbols run from C0.L to C99.L and the names carry the same number, so no two quotes in the
// reply are alike.
std::string HundredQuoteReply() {
    QJsonArray quotes;
    for (int i = 0; i < 100; ++i) {
        quotes.append(QJsonObject{{"exchange", "NMS"},
                                  {"shortname", QStringLiteral("Company %1 Inc.").arg(i)},
                                  {"quoteType", "EQUITY"},
                                  {"symbol", QStringLiteral("C%1.L").arg(i)},
                                  {"index", "quotes"},
                                  {"score", 20000.0 + i},
                                  {"typeDisp", "Equity"},
                                  {"longname", QStringLiteral("Company Number %1 Incorporated").arg(i)},
                                  {"exchDisp", "London"},
                                  {"sector", "Technology"},
                                  {"industry", "Consumer Electronics"},
                                  {"isYahooFinance", true}});
    }
    // toJson() indents by default, so the byte count printed later includes that white space.
    return QJsonDocument(QJsonObject{{"quotes", quotes}, {"news", QJsonArray()}}).toJson().toStdString();
}

void measureMapping() {
    const std::string reply = HundredQuoteReply();
    // Summed over all the mappings and divided by their number when printed. Printing it also
    // means the mapped results are really used.
    std::size_t shown = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Mappings; ++i) {
        shown += MapSearchReply(reply)->size();
    }
    // Nanoseconds to microseconds, then per mapping: a total of 1,000,000,000 ns would be
    // 1,000,000 µs, or 500 µs for each of the 2000.
    const double microseconds = double(timer.nsecsElapsed()) / 1000.0 / Mappings;
    std::printf("- search mapping of a reply of 100 quotes (%zu bytes, %zu suggestions kept): %.0f µs (goal: "
                "under 1000 µs; mean of %d)\n",
                reply.size(), shown / Mappings, microseconds, Mappings);
}

// Milliseconds from the last key to the list on screen; the event loop runs freely until then, as it does for
// the user.
class ShownAfter : public QObject {
public:
    QElapsedTimer sinceLastKey;
    // Negative means not shown yet. It must be set back to -1 before each typing, or the filter
    // ignores the next Show event.
    double shownMs = -1;
    // Ended either by the filter or by the caller's time limit; shownMs tells which of the two it
    // was.
    QEventLoop loop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && shownMs < 0) {
            shownMs = double(sinceLastKey.nsecsElapsed()) / 1e6;
            loop.quit();
        }
        // The base class returns false, so the list still receives the event and appears as usual.
        return QObject::eventFilter(watched, event);
    }
};

bool measureKeptAnswer(const QTemporaryDir& dir) {
    ChartFixture upstream;
    if (!upstream.isRunning()) {
        return false;
    }
    upstream.setSearch(QStringLiteral("apple"), {200, QStringLiteral("search-apple.json")});
    qputenv("PELLORY_CHART_URL", upstream.baseUrl().toLatin1());
    qputenv("PELLORY_QUOTE_SOURCE", "live");
    qputenv("PELLORY_QUOTE_HOST", "");
    const StartedQuoteService started = StartQuoteService();
    const QString file = dir.filePath(QStringLiteral("watchlist.tvw"));
    frmWatchList window(WatchListPlaces{file, file}, started.endpoint);
    window.show();
    if (!started.service || !QTest::qWaitForWindowActive(&window)) {
        return false;
    }
    auto* codeBox = window.findChild<QLineEdit*>(QStringLiteral("txtCode"));
    QAbstractItemView* list = codeBox->completer()->popup();
    ShownAfter shown;
    list->installEventFilter(&shown);
    std::vector<double> afterPause;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &shown.loop, &QEventLoop::quit);
    // The first typing fetches the answer; the others find it kept.
    for (int typing = 0; typing <= Typings; ++typing) {
        codeBox->clear();
        shown.shownMs = -1;
        QTest::keyClicks(codeBox, QStringLiteral("apple"));
        shown.sinceLastKey.start();
        giveUp.start(10'000);
        shown.loop.exec();
        giveUp.stop();
        if (shown.shownMs < 0) {
            return false;
        }
        if (typing > 0) {
            afterPause.push_back(shown.shownMs - CodeSuggestions::PauseMs);
        }
        QTest::keyClick(list, Qt::Key_Escape);
    }
    std::sort(afterPause.begin(), afterPause.end());
    std::printf(
        "- suggestions on screen after the typing's %d ms pause, answer kept by the service: median %.1f "
        "ms, slowest %.1f ms (goal: under 50 ms; %d typings, %d upstream request)\n",
        CodeSuggestions::PauseMs, afterPause[afterPause.size() / 2], afterPause.back(), Typings,
        upstream.searches(QStringLiteral("apple")));
    window.close();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    TemporarySettings::UseIn(dir.path());
    QApplication app(argc, argv);
    measureMapping();
    if (!measureKeptAnswer(dir)) {
        std::printf("- suggestions after the pause: could not be measured\n");
        return 1;
    }
    return 0;
}
