/*
 * Checks both ends of the code search without a network: SearchRequestUrl, which builds the
 * address from a base and the typed text, and the way back from JSON to suggestions. SuggestionFor
 * turns one entry into a display line, a code and an exchange number; MapSearchReply does so for a
 * whole reply, filtering and limiting the entries. SearchEntry and SearchReply build the JSON for
 * the reply tests, while the other tests feed their rows straight in.
 */
#include "quoteservice/SearchMapping.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// An en dash between blanks joins the parts of a suggestion's line.
const QString SearchDash = QStringLiteral(" \u2013 ");

// A complete entry that should be accepted as it stands, so a test changes just the symbol or the
// type and knows what caused a rejection.
QJsonObject SearchEntry(const QString& symbol, const QString& quoteType = QStringLiteral("EQUITY")) {
    return {{"symbol", symbol},    {"shortname", symbol + " short"}, {"longname", symbol + " long"},
            {"exchange", "NMS"},   {"exchDisp", "NASDAQ"},           {"quoteType", quoteType},
            {"typeDisp", "Equity"}};
}

// The entries sit under "quotes" in an object, next to an empty "news" list that the mapping has
// to ignore.
std::string SearchReply(const QJsonArray& quotes) {
    return QJsonDocument(QJsonObject{{"quotes", quotes}, {"news", QJsonArray()}}).toJson().toStdString();
}

} // namespace

// The search's request and the mapping of its replies into suggestions.
class TestSearchMapping : public QObject {
    Q_OBJECT
private slots:
    // The chart base address gives the scheme, host and port alone; the text goes percent-encoded, trimmed
    // and at most 64 characters long, a character outside the BMP never cut in half.
    void theRequest_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        // The address asks for eight quotes, the same number the mapping keeps at most.
        const QString tail = QStringLiteral("&quotesCount=8&newsCount=0");
        QTest::newRow("plain") << "https://query1.finance.yahoo.com/v8/finance/chart/"
                               << "apple"
                               << "https://query1.finance.yahoo.com/v1/finance/search?q=apple" + tail;
        QTest::newRow("port kept") << "http://127.0.0.1:8080/chart/"
                                   << "ibm"
                                   << "http://127.0.0.1:8080/v1/finance/search?q=ibm" + tail;
        // The outer blanks go, é becomes its two UTF-8 bytes C3 A9, and the inner blanks become
        // %20. The ampersand and plus are escaped because a bare & would end the parameter and a
        // bare + may be read as a blank.
        QTest::newRow("blanks, ampersand, accents")
            << "http://h/x/"
            << "  Café & Co+ "
            << "http://h/v1/finance/search?q=Caf%C3%A9%20%26%20Co%2B" + tail;
        QTest::newRow("query and path characters") << "http://h/"
                                                   << "a/b?c#d=e"
                                                   << "http://h/v1/finance/search?q=a%2Fb%3Fc%23d%3De" + tail;
        QTest::newRow("cut at 64") << "http://h/" << QString(70, u'x')
                                   << "http://h/v1/finance/search?q=" + QString(64, u'x') + tail;
        // The character after the 63 x's takes two UTF-16 units, 64 and 65. A cut after 64 units
        // would leave half a pair, which has no valid UTF-8 form; instead the whole character is
        // kept as four bytes and the y is dropped.
        QTest::newRow("a pair not split")
            << "http://h/" << QString(63, u'x') + QStringLiteral("\U0001F34Ey")
            << "http://h/v1/finance/search?q=" + QString(63, u'x') + "%F0%9F%8D%8E" + tail;
    }
    void theRequest() {
        QFETCH(QString, base);
        QFETCH(QString, text);
        QFETCH(QString, url);
        QCOMPARE(QString::fromStdString(SearchRequestUrl(base.toStdString(), text)), url);
    }

    // Each entry's line and whether, and where, it can be taken.
    void anEntry_data() {
        // The expected line is symbol, name, then market with the kind in brackets; an empty part
        // goes together with its dash.
        QTest::addColumn<QStringList>("fields"); // symbol, short, long, market, market name, type, kind
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("exchange"); // -1: cannot be taken
        QTest::newRow("long name first")
            << QStringList{"AAPL", "Apple", "Apple Inc.", "NMS", "NASDAQ", "EQUITY", "Equity"}
            << "AAPL" + SearchDash + "Apple Inc." + SearchDash + "NASDAQ (Equity)"
            << "AAPL" << 1;
        // The long name is empty, so the short one is used, with its run of blanks made one and
        // the line feed dropped. The symbol is trimmed to 0005.HK, shown whole in the line, while
        // the code loses the suffix and becomes 0005.
        QTest::newRow("short name without a long one, blanks made one")
            << QStringList{" 0005.HK ", " HSBC   HOLDINGS\n", "", "HKG", "HKSE", "EQUITY", "Equity"}
            << "0005.HK" + SearchDash + "HSBC HOLDINGS" + SearchDash + "HKSE (Equity)"
            << "0005" << 24;
        // A name of blanks alone counts as no name. The exchange is still found although the line
        // shows no market.
        QTest::newRow("no names") << QStringList{"ZZ.L", "", " ", "LSE", "", "EQUITY", ""} << "ZZ.L"
                                  << "ZZ" << 49;
        // Without a market and without a suffix the entry gets exchange 1, the same as the NMS
        // entry in the first row.
        QTest::newRow("kind without a market") << QStringList{"ZZ", "Zed", "", "", "", "EQUITY", "Equity"}
                                               << "ZZ" + SearchDash + "Zed" + SearchDash + "(Equity)"
                                               << "ZZ" << 1;
        // With no exchange to carry the suffix's meaning, the code keeps the symbol whole and the
        // line says why the entry cannot be taken.
        QTest::newRow("not on a listed exchange")
            << QStringList{"7203.T", "Toyota", "Toyota Motor Corporation", "JPX", "Tokyo", "EQUITY", "Equity"}
            << "7203.T" + SearchDash + "Toyota Motor Corporation" + SearchDash + "Tokyo (Equity)" +
                   SearchDash + "not on a listed exchange"
            << "7203.T" << -1;
    }
    void anEntry() {
        QFETCH(QStringList, fields);
        QFETCH(QString, line);
        QFETCH(QString, code);
        QFETCH(int, exchange);
        const auto suggestion =
            SuggestionFor({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
        // The result may hold nothing, so this check has to come before the fields are read.
        QVERIFY(suggestion);
        QCOMPARE(suggestion->line, line);
        QCOMPARE(suggestion->code, code);
        QCOMPARE(suggestion->exchange, exchange);
        // The flag and the number must agree: an entry can be taken exactly when its exchange is
        // not -1.
        QCOMPARE(suggestion->takeable, exchange != -1);
    }

    // Options, entries without a symbol and symbols that are no code are left out; at most 8 are kept, in
    // the reply's order.
    void aReplyKeepsItsOrderAndLeavesOut() {
        // Six entries to be rejected stand between A1 and A2: an option, one with no symbol, one
        // of blanks, one with a comma, one with an inner blank and a bare number.
        QJsonArray quotes{SearchEntry("A1"),
                          SearchEntry("OPT1", "OPTION"),
                          QJsonObject{{"longname", "no symbol"}},
                          SearchEntry("  "),
                          SearchEntry("BAD,CODE"),
                          SearchEntry("WITH BLANK"),
                          42};
        // With A1 this makes 12 usable entries, of which A1 to A8 remain. The limit counts
        // accepted entries: taking the first eight of the raw list would give only A1 and A2.
        for (int i = 2; i <= 12; ++i) {
            quotes.append(SearchEntry(QStringLiteral("A%1").arg(i)));
        }
        const auto suggestions = MapSearchReply(SearchReply(quotes));
        QVERIFY(suggestions);
        QStringList codes;
        for (const CodeSuggestion& suggestion : *suggestions) {
            codes << suggestion.code;
        }
        QCOMPARE(codes, (QStringList{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"}));
        // An empty quotes list is a valid answer with no hits, unlike the broken replies of the
        // next test, which give no result at all.
        QCOMPARE(MapSearchReply(SearchReply({}))->size(), 0);
    }

    void aReplyThatIsNotTheJsonExpectedGivesNone_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray(R"({"quotes":[{"symbol":"AAPL")");
        // The entry itself is well formed, but a reply has to be an object with a "quotes" array.
        QTest::newRow("an array") << QByteArray(R"([{"symbol":"AAPL"}])");
        QTest::newRow("no quotes") << QByteArray(R"({"news":[]})");
        QTest::newRow("quotes not an array") << QByteArray(R"({"quotes":{"symbol":"AAPL"}})");
        QTest::newRow("a web page") << QByteArray("<html><body>Will be right back</body></html>");
    }
    void aReplyThatIsNotTheJsonExpectedGivesNone() {
        QFETCH(QByteArray, body);
        // No result lets the caller tell a broken reply from a search that found nothing.
        QVERIFY(!MapSearchReply(body.toStdString()));
    }
};

// The .moc file included below holds the meta-object code for the Q_OBJECT class in this source
// file; it has to follow the class, and linking fails without it.
PELLORY_TEST_MAIN(test_searchmapping, TestSearchMapping, QCoreApplication)
#include "test_searchmapping.moc"
