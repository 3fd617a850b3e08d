#include "core/QuoteProtocol.h"
#include "downloader/Pump.h"
#include "quotes/QuoteCheck.h"
#include "quotes/QuoteRequest.h"
#include "quotes/ReplyFile.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// The fields stand in the order symbol, last, date, time, change, open, high, low, volume. The
// quotation marks are part of the line, and the record's Symbol keeps them.
const QString WorkedExample = "\"XYZ.AX\",12.34,\"6/5/2006\",\"4:10pm\",+0.12,12.20,12.40,12.15,812";

// Only the symbol and the last price vary, so the price tells which entry of the replies file was
// served: 3 belongs to A#B, 4 to A+B.
QString quoteLine(const QString& symbol, double last) {
    return QString("\"%1\",%2,\"6/5/2006\",\"4:10pm\",+0.10,1,2,3,4").arg(symbol).arg(last);
}

// Nothing listens on this port of the loopback.
const QString Unreachable = "127.0.0.1:1";

} // namespace

class TestGetQuote : public QObject {
    Q_OBJECT
private:
    QTemporaryDir temp_;
    QTemporaryDir files_;
    std::unique_ptr<QuoteServer> server_;

    // Matches on a part of the name, since the names differ from request to request, and counts
    // hidden files too, so that a leftover can't escape the check.
    QStringList replyFiles() const {
        return QDir(temp_.path()).entryList({"*tvdata*"}, QDir::Files | QDir::Hidden | QDir::System);
    }

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        QVERIFY(files_.isValid());
        const QString replies = QuoteServer::writeRepliesFile(files_.path(), {
                                                                                 {"XYZ.AX", WorkedExample},
                                                                                 {"A B", quoteLine("A B", 1)},
                                                                                 {"A&B", quoteLine("A&B", 2)},
                                                                                 {"A#B", quoteLine("A#B", 3)},
                                                                                 {"A+B", quoteLine("A+B", 4)},
                                                                                 {"SHORT", "\"SHORT\",1,2"},
                                                                                 {"MISSING", "!404"},
                                                                             });
        server_ = std::make_unique<QuoteServer>(QStringList{"--replies", replies});
        QVERIFY(server_->isRunning());
    }
    void init() {
        qputenv("TEMP", QFile::encodeName(temp_.path()));
        qputenv("PELLORY_QUOTE_HOST", server_->hostPort().toLatin1());
        server_->resetStats();
    }
    // Runs after a failed check as well, which returns from the test at once. Dropping the hook
    // here matters because a hook may hold references to that test's local variables.
    void cleanup() {
        SetPumpHook({});
        qunsetenv("TEMP");
        qunsetenv("PELLORY_QUOTE_HOST");
    }

    void quoteUrl_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("query");
        QTest::newRow("plain") << "ABC.AX"
                               << "ABC.AX";
        QTest::newRow("case kept") << "abc"
                                   << "abc";
        QTest::newRow("blank") << "A B"
                               << "A%20B";
        QTest::newRow("ampersand") << "A&B"
                                   << "A%26B";
        QTest::newRow("hash") << "A#B"
                              << "A%23B";
        QTest::newRow("plus") << "A+B"
                              << "A%2BB";
        QTest::newRow("unreserved") << "a-b_c.d~e"
                                    << "a-b_c.d~e";
        QTest::newRow("empty") << ""
                               << "";
    }
    void quoteUrl() {
        QFETCH(QString, symbol);
        QFETCH(QString, query);
        qputenv("PELLORY_QUOTE_HOST", "127.0.0.1:8765");
        QCOMPARE(QuoteUrl(ConfiguredQuoteEndpoint(), symbol),
                 "http://127.0.0.1:8765" + QLatin1StringView(QuoteProtocol::TargetBeforeCode) + query);
    }

    void hostFromTheBuildUnlessTheEnvironmentSaysOtherwise() {
        qunsetenv("PELLORY_QUOTE_HOST");
        QCOMPARE(ConfiguredQuoteEndpoint().hostPort, QStringLiteral(BUILT_QUOTE_HOST));
        qputenv("PELLORY_QUOTE_HOST", "");
        QCOMPARE(ConfiguredQuoteEndpoint().hostPort, QStringLiteral(BUILT_QUOTE_HOST));
        qputenv("PELLORY_QUOTE_HOST", "127.0.0.1:8765");
        QCOMPARE(ConfiguredQuoteEndpoint().hostPort, "127.0.0.1:8765");
    }

    void replyDirectory() {
        QCOMPARE(QuoteReplyDirectory(), temp_.path());
        qunsetenv("TEMP");
        QCOMPARE(QuoteReplyDirectory(), QDir::tempPath());
        qputenv("TEMP", "");
        QCOMPARE(QuoteReplyDirectory(), QDir::tempPath());
    }

    void workedExample() {
        const QuoteResult result = GetQuote("XYZ.AX", ConfiguredQuoteEndpoint());
        QVERIFY(result.fresh);
        QCOMPARE(result.reason, QString());
        const QuoteRecord& quote = result.record;
        QCOMPARE(quote.Symbol, "\"XYZ.AX\"");
        QCOMPARE(quote.Last, 12.34);
        QCOMPARE(quote.Change, 0.12);
        QCOMPARE(quote.Open, 12.2);
        QCOMPARE(quote.High, 12.4);
        QCOMPARE(quote.Low, 12.15);
        QCOMPARE(quote.Volume, 812.0);
        // The information request, then the transfer.
        QCOMPARE(server_->stats().value("heads"), 1);
        QCOMPARE(server_->stats().value("gets"), 1);
    }

    void encodedSymbolsReachTheServerWhole_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("last");
        QTest::newRow("blank") << "A B" << 1.0;
        QTest::newRow("ampersand") << "A&B" << 2.0;
        QTest::newRow("hash") << "A#B" << 3.0;
        QTest::newRow("plus") << "A+B" << 4.0;
    }
    void encodedSymbolsReachTheServerWhole() {
        QFETCH(QString, symbol);
        QFETCH(double, last);
        const QuoteRecord quote = GetQuote(symbol, ConfiguredQuoteEndpoint()).record;
        QCOMPARE(quote.Symbol, '"' + symbol + '"');
        QCOMPARE(quote.Last, last);
    }

    // A quote host on loopback is asked without the environment's proxy, which would reach its own loopback.
    void loopbackHostBypassesTheProxy_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("bypasses");
        QTest::newRow("127.0.0.1 with a port") << "127.0.0.1:8765" << true;
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("LocalHost with a port") << "LocalHost:8765" << true;
        QTest::newRow("::1 in brackets with a port") << "[::1]:8765" << true;
        QTest::newRow("::1 alone") << "::1" << true;
        QTest::newRow("another loopback address") << "127.0.0.2:8765" << false;
        QTest::newRow("a name that starts alike") << "localhost.example:8765" << false;
        QTest::newRow("another host") << "quotes.example:8765" << false;
    }
    void loopbackHostBypassesTheProxy() {
        QFETCH(QString, host);
        QFETCH(bool, bypasses);
        qputenv("PELLORY_QUOTE_HOST", host.toLatin1());
        QCOMPARE(BypassesProxy(ConfiguredQuoteEndpoint()), bypasses);
    }

    // Through a proxy that would lose every request, the quote service on loopback still answers.
    void loopbackHostIsAskedPastADeadProxy_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("127.0.0.1") << "127.0.0.1";
        QTest::newRow("localhost") << "localhost";
    }
    void loopbackHostIsAskedPastADeadProxy() {
        QFETCH(QString, host);
        const std::optional<QByteArray> savedProxy =
            qEnvironmentVariableIsSet("http_proxy") ? std::optional(qgetenv("http_proxy")) : std::nullopt;
        const std::optional<QByteArray> savedNoProxy =
            qEnvironmentVariableIsSet("no_proxy") ? std::optional(qgetenv("no_proxy")) : std::nullopt;
        qputenv("http_proxy", Unreachable.toLatin1());
        qunsetenv("no_proxy");
        qputenv("PELLORY_QUOTE_HOST", (host + ":" + server_->hostPort().section(':', 1)).toLatin1());
        const QuoteResult result = GetQuote("XYZ.AX", ConfiguredQuoteEndpoint());
        for (const auto& [name, saved] :
             {std::pair{"http_proxy", savedProxy}, std::pair{"no_proxy", savedNoProxy}}) {
            if (saved) {
                qputenv(name, *saved);
            } else {
                qunsetenv(name);
            }
        }
        QVERIFY2(result.fresh, qPrintable(result.reason));
    }

    void failedQuoteIsEmpty_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("serviceDown");
        QTest::newRow("short reply") << "SHORT" << true
                                     << "the quote service sent an incomplete quote: \"\"SHORT\",1,2\""
                                     << false;
        QTest::newRow("not found") << "MISSING" << true << "the quote service answered 404 File Not Found"
                                   << false;
        QTest::newRow("no connection") << "XYZ.AX" << false << "the request failed: " << true;
    }
    void failedQuoteIsEmpty() {
        QFETCH(QString, symbol);
        QFETCH(bool, reachable);
        QFETCH(QString, reason);
        QFETCH(bool, serviceDown);
        if (!reachable) {
            qputenv("PELLORY_QUOTE_HOST", Unreachable.toLatin1());
        }
        const QuoteResult result = GetQuote(symbol, ConfiguredQuoteEndpoint());
        QVERIFY(!result.fresh);
        QVERIFY2(result.reason.startsWith(reason), qPrintable(result.reason));
        QCOMPARE(result.serviceDown, serviceDown);
        const QuoteRecord& quote = result.record;
        QCOMPARE(quote.Symbol, QString());
        QCOMPARE(quote.Last, 0.0);
        QCOMPARE(quote.Change, 0.0);
        QCOMPARE(quote.Volume, 0.0);
        QVERIFY(replyFiles().isEmpty());
    }

    // What of an error reply's body joins the status in the row's note: a service's one-line reason, never
    // a web page or a text of many lines.
    void reasonInErrorReply_data() {
        // A line break at the end doesn't count as a second line, so one line with \r\n passes
        // while two do not. A control character drops the whole text instead of being cut out, and
        // a text of 400 characters is kept, shortened to 300.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("one line") << QByteArray("no such code at the live source: IBMX\r\n")
                                  << "no such code at the live source: IBMX";
        QTest::newRow("without a line break") << QByteArray("busy") << "busy";
        QTest::newRow("UTF-8") << QByteArray("Kurs f\xc3\xbcr X fehlt\n")
                               << QString::fromUtf8("Kurs für X fehlt");
        QTest::newRow("cut to 300") << QByteArray(400, 'a') << QString(300, u'a');
        QTest::newRow("web page") << QByteArray("<html><body>Not Found</body></html>") << QString();
        QTest::newRow("two lines") << QByteArray("first\r\nsecond\r\n") << QString();
        QTest::newRow("control character") << QByteArray("a\x1b[2Jb") << QString();
        QTest::newRow("line break alone") << QByteArray("\r\n") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void reasonInErrorReply() {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        QCOMPARE(ReasonInErrorReply(body), reason);
    }

    void unusableTempDirectoryGivesAnEmptyQuote() {
        qputenv("TEMP", QFile::encodeName(temp_.filePath("no such directory")));
        const QuoteResult result = GetQuote("XYZ.AX", ConfiguredQuoteEndpoint());
        QVERIFY(!result.fresh);
        QVERIFY(result.reason.contains("no such directory"));
        const QuoteRecord& quote = result.record;
        QCOMPARE(quote.Symbol, QString());
        QCOMPARE(quote.Last, 0.0);
        QCOMPARE(server_->stats().value("requests"), 0);
    }

    // Each request, nested ones included, has a reply file of its own that only the user can read, and
    // leaves nothing behind.
    void replyFilesArePrivateAndRemoved() {
        QSet<QString> seen;
        int mostAtOnce = 0;
        bool othersCanRead = false;
        QuoteRecord nested;
        bool nestedStarted = false;
        SetPumpHook([&] {
            const QStringList files = replyFiles();
            mostAtOnce = std::max<int>(mostAtOnce, files.size());
            for (const QString& name : files) {
                seen.insert(name);
                const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                                  QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther;
                othersCanRead |= bool(QFileInfo(temp_.filePath(name)).permissions() & others);
            }
            if (!nestedStarted) {
                nestedStarted = true;
                nested = GetQuote("A B", ConfiguredQuoteEndpoint()).record;
            }
        });
        const QuoteRecord outer = GetQuote("XYZ.AX", ConfiguredQuoteEndpoint()).record;
        SetPumpHook({});
        QCOMPARE(outer.Last, 12.34);
        QCOMPARE(nested.Last, 1.0);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(mostAtOnce, 2);
        QVERIFY(!othersCanRead);
        QVERIFY(replyFiles().isEmpty());
    }

    // Requests one after another share a file while a reuse lives: each leaves its own reply alone in it,
    // and the file goes with the reuse.
    void repliesInTurnShareOneFile() {
        QSet<QString> seen;
        SetPumpHook([&] {
            for (const QString& name : replyFiles()) {
                seen.insert(name);
            }
        });
        {
            const ReplyFileReuse reuse;
            QCOMPARE(GetQuote("XYZ.AX", ConfiguredQuoteEndpoint()).record.Last, 12.34);
            QCOMPARE(GetQuote("A B", ConfiguredQuoteEndpoint()).record.Last, 1.0);
            const QStringList kept = replyFiles();
            QCOMPARE(kept.size(), 1);
            QFile file(temp_.filePath(kept.first()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().trimmed(), quoteLine("A B", 1).toLatin1());
        }
        SetPumpHook({});
        QCOMPARE(seen.size(), 1);
        QVERIFY(replyFiles().isEmpty());
    }

    // A kept file that was replaced meanwhile is someone else's: the next reply gets a new file, and the
    // one put in its place is neither written nor removed.
    void aReplacedKeptFileIsLeftAlone() {
        QString planted;
        {
            const ReplyFileReuse reuse;
            QCOMPARE(GetQuote("XYZ.AX", ConfiguredQuoteEndpoint()).record.Last, 12.34);
            QCOMPARE(replyFiles().size(), 1);
            planted = temp_.filePath(replyFiles().first());
            QVERIFY(QFile::remove(planted));
            QFile other(planted);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("planted");
            other.close();
            QCOMPARE(GetQuote("A B", ConfiguredQuoteEndpoint()).record.Last, 1.0);
            QCOMPARE(replyFiles().size(), 2);
        }
        QCOMPARE(replyFiles(), QStringList{QFileInfo(planted).fileName()});
        QFile other(planted);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("planted"));
        QVERIFY(QFile::remove(planted));
    }
};

PELLORY_TEST_MAIN(test_getquote, TestGetQuote, QCoreApplication)
#include "test_getquote.moc"
