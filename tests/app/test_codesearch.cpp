#include "app/QuoteServiceStart.h"
#include "core/ChartData.h"
#include "core/Columns.h"
#include "core/Exchanges.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/CodeSuggestions.h"
#include "watchlist/GridControl.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QLoggingCategory>

namespace {

// What the program's categories logged while a test ran: "category: text" per line.
QStringList searchLog;

void RecordSearchLog(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (QByteArray(context.category).startsWith("pellory.")) {
        searchLog << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
    }
}

const QString Dash = QStringLiteral(" \u2013 ");

int ExchangeIndex(QStringView name) {
    return int(std::find(ExchangeNames.begin(), ExchangeNames.end(), name) - ExchangeNames.begin());
}

} // namespace

// The code box's suggestions through the real path: a search stand-in on loopback, the program's own service
// started as the program starts it, and the window's code box typed into.
class TestCodeSearch : public WindowTest {
    Q_OBJECT
    std::unique_ptr<ChartFixture> upstream_;
    StartedQuoteService started_;

    QLineEdit* codeBox() const { return f_->control<QLineEdit>(QStringLiteral("txtCode")); }
    QComboBox* exchangeBox() const { return f_->control<QComboBox>(QStringLiteral("cmbExchange")); }
    QAbstractItemView* list() const { return codeBox()->completer()->popup(); }

    QStringList lines() const {
        QStringList shown;
        for (int row = 0; row < list()->model()->rowCount(); ++row) {
            shown << list()->model()->index(row, 0).data().toString();
        }
        return shown;
    }
    QList<bool> takeable() const {
        QList<bool> enabled;
        for (int row = 0; row < list()->model()->rowCount(); ++row) {
            enabled << bool(list()->model()->index(row, 0).flags() & Qt::ItemIsEnabled);
        }
        return enabled;
    }

    // Types into the code box as the user does, and waits for the list to open.
    bool typeAndWaitForList(const QString& text) {
        QTest::keyClicks(codeBox(), text);
        return QTest::qWaitFor([this] { return list()->isVisible(); });
    }
    // Types and waits until the stand-in has been asked for the text and the answer has had its chance to
    // show; the list then stays shut, or not.
    bool typeAndWaitForAnswer(const QString& text, int searchesBefore = 0) {
        QTest::keyClicks(codeBox(), text);
        const bool asked = QTest::qWaitFor([&] { return upstream_->searches(text) > searchesBefore; });
        QTest::qWait(2 * CodeSuggestions::PauseMs);
        return asked;
    }
    bool logHolds(const QString& line) const { return searchLog.contains(line); }

    void beforeFirstWindow() override {
        upstream_ = std::make_unique<ChartFixture>();
        QVERIFY(upstream_->isRunning());
        qputenv("PELLORY_CHART_URL", upstream_->baseUrl().toLatin1());
        qputenv("PELLORY_QUOTE_SOURCE", "live");
        qputenv("PELLORY_QUOTE_HOST", "");
    }
    // A service of its own for each window, so no test finds another's kept answers.
    void beforeEachWindow() override {
        started_ = StartQuoteService();
        QVERIFY(started_.service);
        searchLog.clear();
        qInstallMessageHandler(RecordSearchLog);
        QLoggingCategory::setFilterRules(QStringLiteral("pellory.net=true"));
    }
    std::optional<QuoteEndpoint> windowEndpoint() override { return started_.endpoint; }
    void afterWindowCreated() override { QVERIFY(f_->showActive()); }
    void afterWindowGone() override {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(nullptr);
        started_ = {};
        upstream_->resetCounts();
        upstream_->setDelay(0);
    }

private slots:
    // "apple" lists the reply's codes in its order, leaving out options and entries without a code; those on
    // no exchange of the list are greyed. Screen readers hear each entry as it shows.
    void suggestionsFollowTheReply() {
        upstream_->setSearch("apple", {200, "search-apple.json"});
        QCOMPARE(codeBox()->accessibleDescription(),
                 QStringLiteral("Type a company name or a code; suggestions appear below"));
        QVERIFY(typeAndWaitForList("apple"));
        QCOMPARE(lines(),
                 (QStringList{"AAPL" + Dash + "Apple Inc." + Dash + "NASDAQ (Equity)",
                              "APLE" + Dash + "Apple Hospitality REIT, Inc." + Dash + "NYSE (Equity)",
                              "AAPL.VI" + Dash + "APPLE INC." + Dash + "Vienna (Equity)",
                              "APX.AX" + Dash + "Appen Limited" + Dash + "Australian (Equity)",
                              "AAPL.NE" + Dash + "Apple Inc." + Dash + "Cboe CA (Equity)" + Dash +
                                  "not on a listed exchange",
                              "0R2V.L" + Dash + "APPLE INC COM STK NPV" + Dash + "London (Equity)"}));
        QCOMPARE(takeable(), (QList<bool>{true, true, true, true, false, true}));
        QCOMPARE(upstream_->lastSearchTarget(),
                 QStringLiteral("/v1/finance/search?q=apple&quotesCount=8&newsCount=0"));
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(list());
        QVERIFY(shown);
        QCOMPARE(shown->childCount(), lines().size());
        for (int row = 0; row < lines().size(); ++row) {
            QCOMPARE(shown->child(row)->text(QAccessible::Name), lines()[row]);
        }
        QCOMPARE(codeBox()->text(), QStringLiteral("apple"));
    }

    // Taking an entry writes its code without its suffix and selects the exchange that suffix belongs to;
    // one on no listed exchange cannot be taken.
    void takingOneFillsCodeAndExchange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("exchange");
        const int nasdaq = ExchangeIndex(u"NASDAQ Stock Exchange (NAS)");
        QTest::newRow("no suffix, on NMS") << "apple"
                                           << "search-apple.json" << 0 << "AAPL" << nasdaq;
        QTest::newRow("no suffix, on NYQ")
            << "apple"
            << "search-apple.json" << 1 << "APLE" << ExchangeIndex(u"NYSE Stock Exchanges (NYS)");
        QTest::newRow(".VI is Vienna")
            << "apple"
            << "search-apple.json" << 2 << "AAPL" << ExchangeIndex(u"Vienna Stock Exchange (VIE)");
        QTest::newRow(".AX") << "apple"
                             << "search-apple.json" << 3 << "APX"
                             << ExchangeIndex(u"Australian Stock Exchange (ASX)");
        QTest::newRow(".L") << "apple"
                            << "search-apple.json" << 5 << "0R2V"
                            << ExchangeIndex(u"London Stock Exchange (LSE)");
        QTest::newRow("a currency pair") << "euro"
                                         << "search-euro.json" << 0 << "EURUSD=X" << nasdaq;
        QTest::newRow("an index") << "euro"
                                  << "search-euro.json" << 1 << "^GSPC" << nasdaq;
        QTest::newRow("a suffix not among the 50") << "apple"
                                                   << "search-apple.json" << 4 << "apple" << -1;
    }
    void takingOneFillsCodeAndExchange() {
        QFETCH(QString, text);
        QFETCH(QString, reply);
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(int, exchange);
        upstream_->setSearch(text, {200, reply});
        QVERIFY(typeAndWaitForList(text));
        const QModelIndex entry = list()->model()->index(row, 0);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(entry).center());
        QCOMPARE(codeBox()->text(), code);
        QCOMPARE(exchangeBox()->currentIndex(), exchange);
        if (exchange != -1) {
            QVERIFY(!list()->isVisible());
        }
        QCOMPARE(f_->control<GridControl>(QStringLiteral("grdWatchList"))->Rows(), 1);
    }

    // Down and Up write each entry's code, without its suffix, into the box, passing over those that cannot
    // be taken and coming back to the typed text past the last; Enter takes the one chosen.
    void keysMoveThroughTheListAndEnterTakes() {
        upstream_->setSearch("apple", {200, "search-apple.json"});
        QVERIFY(typeAndWaitForList("apple"));
        QStringList written;
        for (int press = 0; press < 6; ++press) {
            QTest::keyClick(list(), Qt::Key_Down);
            written << codeBox()->text();
        }
        QCOMPARE(written, (QStringList{"AAPL", "APLE", "AAPL", "APX", "0R2V", "apple"}));
        QTest::keyClick(list(), Qt::Key_Up);
        QCOMPARE(codeBox()->text(), QStringLiteral("0R2V"));
        QTest::keyClick(list(), Qt::Key_Up);
        QCOMPARE(codeBox()->text(), QStringLiteral("APX"));
        QTest::keyClick(list(), Qt::Key_Return);
        QVERIFY(!list()->isVisible());
        QCOMPARE(codeBox()->text(), QStringLiteral("APX"));
        QCOMPARE(exchangeBox()->currentIndex(), ExchangeIndex(u"Australian Stock Exchange (ASX)"));
        QCOMPARE(upstream_->allSearches(), 1);
    }

    // Esc after moving puts back the text as typed, and what the list wrote starts no search.
    void escapePutsBackTheTypedText() {
        upstream_->setSearch("apple", {200, "search-apple.json"});
        QVERIFY(typeAndWaitForList("apple"));
        QTest::keyClick(list(), Qt::Key_Down);
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(codeBox()->text(), QStringLiteral("APLE"));
        QTest::keyClick(list(), Qt::Key_Escape);
        QVERIFY(!list()->isVisible());
        QCOMPARE(codeBox()->text(), QStringLiteral("apple"));
        QCOMPARE(exchangeBox()->currentIndex(), -1);
        QTest::qWait(2 * CodeSuggestions::PauseMs);
        QCOMPARE(upstream_->allSearches(), 1);
    }

    // Enter with no entry chosen closes the list and presses "Quote It" as it always did.
    void enterWithNothingChosenPressesQuoteIt() {
        upstream_->setSearch("apple", {200, "search-apple.json"});
        QVERIFY(typeAndWaitForList("apple"));
        QTest::keyClick(list(), Qt::Key_Return);
        QVERIFY(!list()->isVisible());
        QCOMPARE(f_->messages.size(), 1);
        QCOMPARE(f_->messages[0].first, QStringLiteral("Please select a exchange for this code."));
    }

    // Fast typing asks once, for the last text; an answer for an older text is never shown.
    void onlyTheLastTextIsShown() {
        upstream_->setSearch("euro", {200, "search-euro.json"});
        upstream_->setSearch("apple", {200, "search-apple.json"});
        QTest::keyClicks(codeBox(), "euro");
        QCOMPARE(upstream_->allSearches(), 0);
        upstream_->setDelay(300);
        QVERIFY(QTest::qWaitFor([this] { return upstream_->searches("euro") == 1; }));
        // The euro answer is still on its way when the text changes.
        codeBox()->selectAll();
        QTest::keyClicks(codeBox(), "apple");
        QVERIFY(QTest::qWaitFor([this] { return list()->isVisible(); }));
        QVERIFY2(lines().first().startsWith("AAPL"), qPrintable(lines().join('\n')));
        QCOMPARE(upstream_->allSearches(), 2);
        for (const char* partial : {"e", "eu", "eur", "a", "ap", "app", "appl"}) {
            QCOMPARE(upstream_->searches(partial), 0);
        }
    }

    // A text typed again is answered from what the service kept, without asking the stand-in.
    void aKeptAnswerIsNotAskedAgain() {
        upstream_->setSearch("apple", {200, "search-apple.json"});
        QVERIFY(typeAndWaitForList("apple"));
        QTest::keyClick(list(), Qt::Key_Escape);
        codeBox()->clear();
        QVERIFY(typeAndWaitForList("apple"));
        QCOMPARE(lines().size(), 6);
        QCOMPARE(upstream_->searches("apple"), 1);
    }

    // Fewer than two characters ask nothing; a reply without quotes opens no list.
    void noQuotesNoList() {
        QVERIFY(typeAndWaitForAnswer("zq"));
        QVERIFY(!list()->isVisible());
        codeBox()->clear();
        QTest::keyClicks(codeBox(), "z");
        QTest::qWait(2 * CodeSuggestions::PauseMs);
        QCOMPARE(upstream_->allSearches(), 1);
        QVERIFY(searchLog.isEmpty());
    }

    // A reply that is not the JSON expected, or an error status, opens no list and leaves a line in the log.
    void aBrokenReplyShowsNothing_data() {
        QTest::addColumn<ChartFixture::Reply>("reply");
        QTest::addColumn<QString>("why");
        QTest::newRow("cut short") << ChartFixture::Reply{200, "search-truncated.json"}
                                   << "sent a search reply that is not the expected JSON";
        QTest::newRow("quotes not a list") << ChartFixture::Reply{200, "search-not-an-array.json"}
                                           << "sent a search reply that is not the expected JSON";
        QTest::newRow("a web page") << ChartFixture::Reply{200, "page.html"}
                                    << "sent a search reply that is not the expected JSON";
        QTest::newRow("server error")
            << ChartFixture::Reply{500, "search-none.json"} << "answered HTTP 500 to a search";
    }
    void aBrokenReplyShowsNothing() {
        QFETCH(ChartFixture::Reply, reply);
        QFETCH(QString, why);
        upstream_->setSearch("apple", reply);
        QTest::keyClicks(codeBox(), "apple");
        const QString line = QStringLiteral("pellory.net: no suggestions for \"apple\": 127.0.0.1:%1 %2")
                                 .arg(QUrl(upstream_->baseUrl()).port())
                                 .arg(why);
        QTRY_VERIFY2(logHolds(line), qPrintable(searchLog.join('\n')));
        QVERIFY(!list()->isVisible());
    }

    // A 429 to a search opens no list, and the breaker then holds further searches, the quotes and the charts
    // too.
    void aRefusalHoldsSearchesQuotesAndCharts() {
        upstream_->setSearch("apple", {429, "throttled.txt", false, "120"});
        upstream_->set("IBM", {200, "us-equity.json"});
        QTest::keyClicks(codeBox(), "apple");
        QTRY_VERIFY2(searchLog.size() == 1, qPrintable(searchLog.join('\n')));
        QVERIFY2(
            searchLog[0].startsWith("pellory.net: no suggestions for \"apple\": Yahoo Finance is limiting "
                                    "requests; next try at "),
            qPrintable(searchLog[0]));
        QVERIFY(!list()->isVisible());

        codeBox()->clear();
        QTest::keyClicks(codeBox(), "apples");
        QTRY_COMPARE(searchLog.size(), 2);
        QCOMPARE(upstream_->searches("apples"), 0);

        codeBox()->setText("IBM");
        exchangeBox()->setCurrentIndex(ExchangeIndex(u"NYSE Stock Exchanges (NYS)"));
        QTest::mouseClick(f_->control<QWidget>(QStringLiteral("cmbGetQuote")), Qt::LeftButton);
        auto* grid = f_->control<GridControl>(QStringLiteral("grdWatchList"));
        QCOMPARE(grid->Rows(), 2);
        QCOMPARE(grid->TextMatrix(1, LastColumn), QString());

        std::optional<ChartAnswer> chart;
        started_.service->ChartCaller()("IBM", ChartRange::OneDay, this,
                                        [&chart](const ChartAnswer& answer) { chart = answer; });
        QTRY_VERIFY(chart);
        QCOMPARE(chart->outcome, ChartAnswer::Outcome::Unavailable);
        QVERIFY2(chart->reason.startsWith("Yahoo Finance is limiting requests"), qPrintable(chart->reason));
        QCOMPARE(upstream_->requests("IBM"), 0);
    }

    // Names are outside text: markup in them shows, and is read, as the characters it is.
    void markupInANameShowsAsText() {
        upstream_->setSearch("bold", {200, "search-markup.json"});
        QVERIFY(typeAndWaitForList("bold"));
        const QString line =
            "BOLD" + Dash + "<b>Bold</b> &amp; <a href=\"x\">Co</a>" + Dash + "NASDAQ (Equity)";
        QCOMPARE(lines(), QStringList{line});
        QCOMPARE(QAccessible::queryAccessibleInterface(list())->child(0)->text(QAccessible::Name), line);
    }

    // The list is as wide as its longest line, and never wider than the window.
    void theListIsAsWideAsItsLongestLine() {
        upstream_->setSearch("euro", {200, "search-euro.json"});
        QVERIFY(typeAndWaitForList("euro"));
        const int longest = list()->fontMetrics().horizontalAdvance(lines().first());
        QVERIFY2(list()->width() > longest, qPrintable(QString::number(list()->width())));
        QVERIFY(list()->width() < f_->window->width());
        QTest::keyClick(list(), Qt::Key_Escape);

        upstream_->setSearch("long", {200, "search-long.json"});
        codeBox()->clear();
        QVERIFY(typeAndWaitForList("long"));
        QCOMPARE(list()->width(), f_->window->width());
    }

    // With a quote host configured instead of the program's own service, the box suggests nothing and asks
    // nothing.
    void aConfiguredQuoteHostHasNoSuggestions() {
        qputenv("PELLORY_QUOTE_HOST", "127.0.0.1:9");
        f_->window.reset();
        f_->create();
        qputenv("PELLORY_QUOTE_HOST", "");
        QVERIFY(f_->showActive());
        QCOMPARE(codeBox()->completer(), nullptr);
        QCOMPARE(codeBox()->accessibleDescription(), QString());
        QTest::keyClicks(codeBox(), "apple");
        QTest::qWait(2 * CodeSuggestions::PauseMs);
        QCOMPARE(upstream_->allSearches(), 0);
    }
};

PELLORY_TEST_MAIN(test_codesearch, TestCodeSearch, QApplication)
#include "test_codesearch.moc"
