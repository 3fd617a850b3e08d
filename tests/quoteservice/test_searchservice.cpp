#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

namespace {

SourceSettings SearchSource(const QString& name, const QString& chartUrl = {}) {
    SourceSettings settings;
    settings.name = name.toStdString();
    settings.chartUrl = chartUrl.toStdString();
    return settings;
}

// The answers one context received, in order.
struct Received {
    QList<CodeSearchAnswer> answers;

    std::function<void(const CodeSearchAnswer&)> done() {
        return [this](const CodeSearchAnswer& answer) { answers.append(answer); };
    }
};

QStringList Lines(const CodeSearchAnswer& answer) {
    QStringList lines;
    for (const CodeSuggestion& suggestion : answer.suggestions) {
        lines << suggestion.line;
    }
    return lines;
}

} // namespace

// The service's search call: what it asks the host, how it shares and keeps answers, where it delivers them.
class TestSearchService : public QObject {
    Q_OBJECT
private slots:
    // Two searches for one text while its request is under way cost one request; the answer reaches both on
    // the context's thread, and a text asked again later is answered from what was kept.
    void oneRequestPerTextAndKeptAnswers() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.setSearch("apple", {200, "search-apple.json"});
        upstream.setDelay(200);
        EmbeddedQuoteService service(SearchSource("live", upstream.baseUrl()));
        const CodeSearchCall search = service.SearchCaller();
        QObject context;
        Received first;
        Received second;
        search("apple", &context, first.done());
        search(" apple ", &context, second.done());
        QTRY_COMPARE(second.answers.size(), 1);
        QTRY_COMPARE(first.answers.size(), 1);
        QCOMPARE(first.answers[0].failure, QString());
        QCOMPARE(Lines(first.answers[0]).size(), 6);
        QCOMPARE(Lines(second.answers[0]), Lines(first.answers[0]));

        Received later;
        search("apple", &context, later.done());
        QCOMPARE(later.answers.size(), 0); // delivered through the event loop, never at once
        QTRY_COMPARE(later.answers.size(), 1);
        QCOMPARE(Lines(later.answers[0]), Lines(first.answers[0]));
        QCOMPARE(upstream.searches("apple"), 1);
    }

    // An answer whose context went while the request was under way is dropped.
    void anAnswerForAContextThatWentIsDropped() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.setSearch("apple", {200, "search-apple.json"});
        upstream.setDelay(200);
        EmbeddedQuoteService service(SearchSource("live", upstream.baseUrl()));
        Received received;
        auto context = std::make_unique<QObject>();
        service.SearchCaller()("apple", context.get(), received.done());
        QVERIFY(QTest::qWaitFor([&] { return upstream.searches("apple") == 1; }));
        context.reset();
        QObject witness;
        Received after;
        service.SearchCaller()("apple", &witness, after.done());
        QTRY_COMPARE(after.answers.size(), 1);
        QCOMPARE(received.answers.size(), 0);
    }

    // The demo prices' search finds the sample list's codes by code or company, written as the endpoint
    // writes them today and taken onto the list's exchanges.
    void theDemoSearchFindsTheSampleList() {
        EmbeddedQuoteService service(SearchSource("demo"));
        QObject context;
        Received received;
        for (const char* text : {"bank", "NOVN", "zzz"}) {
            service.SearchCaller()(QString::fromLatin1(text), &context, received.done());
        }
        QTRY_COMPARE(received.answers.size(), 3);
        const QString dash = QStringLiteral(" \u2013 ");
        QCOMPARE(Lines(received.answers[0]),
                 QStringList{"RY.TO" + dash + "Royal Bank of Canada" + dash + "Toronto (Equity)"});
        QCOMPARE(received.answers[0].suggestions[0].code, QStringLiteral("RY"));
        QCOMPARE(received.answers[0].suggestions[0].exchange, 9);
        QCOMPARE(Lines(received.answers[1]),
                 QStringList{"NOVN.SW" + dash + "Novartis AG" + dash + "Swiss (Equity)"});
        QCOMPARE(received.answers[1].suggestions[0].code, QStringLiteral("NOVN"));
        QCOMPARE(received.answers[1].suggestions[0].exchange, 45);
        QCOMPARE(received.answers[2].suggestions.size(), 0);
        QCOMPARE(received.answers[2].failure, QString());
    }

    // A stopped service, a source that could not start and a host that cannot be reached each fail with
    // their reason.
    void failuresSayWhy() {
        QObject context;
        Received received;
        auto stopped = std::make_unique<EmbeddedQuoteService>(SearchSource("demo"));
        const CodeSearchCall search = stopped->SearchCaller();
        stopped.reset();
        search("apple", &context, received.done());
        EmbeddedQuoteService unknown(SearchSource("nonsense"));
        unknown.SearchCaller()("apple", &context, received.done());
        EmbeddedQuoteService unreachable(SearchSource("live", "http://127.0.0.1:9/chart/"));
        unreachable.SearchCaller()("apple", &context, received.done());
        QTRY_COMPARE(received.answers.size(), 3);
        QCOMPARE(received.answers[0].failure, QStringLiteral("The quote service has stopped."));
        QCOMPARE(received.answers[1].failure,
                 QStringLiteral("unknown quote source \"nonsense\" (live or demo)"));
        QVERIFY2(
            received.answers[2].failure.startsWith("No connection to Yahoo Finance. Details: cannot reach "
                                                   "127.0.0.1:9: "),
            qPrintable(received.answers[2].failure));
    }
};

PELLORY_TEST_MAIN(test_searchservice, TestSearchService, QCoreApplication)
#include "test_searchservice.moc"
