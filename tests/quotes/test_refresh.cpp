#include "app/QuoteServiceStart.h"
#include "common/Colours.h"
#include "core/Columns.h"
#include "core/GridAlignment.h"
#include "downloader/Pump.h"
#include "quotes/PictureBox.h"
#include "quotes/QuoteEndpoint.h"
#include "quotes/WatchListRefresh.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"
#include "tests/watchlist/GridSupport.h"
#include "watchlist/CodeNote.h"
#include "watchlist/GridControl.h"
#include "watchlist/WatchListGrid.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <ctime>

namespace {

// Reply lines: symbol, last, date, time, change, open, high, low, volume. Without a time of trade, so a fresh
// row's code has nothing to say.
QString quoteLine(const QString& symbol, const QString& last, const QString& change) {
    // The four figures after the change are the same for each symbol, so the tests can expect 9.8,
    // 10.2, 9.7 and 1000 whatever the code. The prices come as text to let the reply keep its sign
    // and form, as in +0.00.
    return QString("\"%1\",%2,\"N/A\",\"N/A\",%3,9.8,10.2,9.7,1000").arg(symbol, last, change);
}

QPixmap arrow(Qt::GlobalColor colour) {
    QPixmap picture(10, 14);
    picture.fill(colour);
    return picture;
}

QString updating(int percent) {
    return QString("Updating Watchlist %1 %").arg(percent);
}
const QString Complete = "Update Complete 100 %";

// "No quote at 14:32: <why>. Prices from <since>."
QRegularExpression staleNote(const QString& why, const QString& since) {
    // why and since are put in as patterns, not as plain text, so a caller can pass .* for words
    // it can't foresee. The anchors make sure that nothing follows the note, such as a second
    // line.
    return QRegularExpression("^No quote at \\d\\d:\\d\\d: " + why + "\\. Prices from " + since + "\\.$");
}
const QString AtTime = "\\d\\d:\\d\\d";

// Nothing listens on this port of the loopback.
const QByteArray Unreachable = "127.0.0.1:1";

} // namespace

class TestRefresh : public QObject {
    Q_OBJECT
private:
    QTemporaryDir temp_;
    std::unique_ptr<QuoteServer> server_;
    const QPixmap up_ = arrow(Qt::green);
    const QPixmap down_ = arrow(Qt::red);
    const QPixmap bell_ = arrow(Qt::yellow);
    std::unique_ptr<GridControl> grid_;
    std::unique_ptr<PictureBox> bar_;
    bool unloaded_ = false;

    void fillGrid(const QStringList& codes) {
        grid_->SetRows(1);
        for (const QString& code : codes) {
            grid_->AddItem('\t' + code);
        }
    }
    RefreshTarget target(QuoteEndpoint endpoint = ConfiguredQuoteEndpoint()) {
        return RefreshTarget{grid_.get(), bar_.get(), [this] { return unloaded_; }, std::move(endpoint)};
    }
    // The program's own service, started as the program starts it (so the window's requests carry its
    // secret), on the source named: live from the chart stand-in, or demo.
    static StartedQuoteService ownService(const QByteArray& source, const ChartFixture* upstream = nullptr) {
        qputenv("PELLORY_QUOTE_HOST", "");
        qputenv("PELLORY_QUOTE_SOURCE", source);
        if (upstream) {
            qputenv("PELLORY_CHART_URL", upstream->baseUrl().toLatin1());
        }
        return StartQuoteService();
    }
    // Labels drawn from here on.
    std::unique_ptr<QSignalSpy> watchBar() {
        return std::make_unique<QSignalSpy>(bar_.get(), &PictureBox::Printed);
    }
    static QStringList labels(const QSignalSpy& spy) {
        QStringList drawn;
        for (const QList<QVariant>& call : spy) {
            drawn << call.at(0).toString();
        }
        return drawn;
    }
    qint64 picture(int row) const {
        return grid_->Cell(GridControl::CellPicture, row, ChangeColumn).value<QPixmap>().cacheKey();
    }
    uint colour(int row, int column) const {
        return grid_->Cell(GridControl::CellForeColor, row, column).toUInt();
    }
    QVariant codeToolTip(int row) const {
        return grid_->model()->index(row - 1, CodeColumn).data(Qt::ToolTipRole);
    }
    QString pictureWord(const QPixmap& shown) const {
        if (shown.isNull()) {
            return "none";
        }
        for (const auto& [picture, word] : {std::pair{up_, "up"}, {down_, "down"}, {bell_, "bell"}}) {
            if (shown.cacheKey() == picture.cacheKey()) {
                return word;
            }
        }
        return "another picture";
    }
    // All a row shows of its entry, in words: the change's arrow and colour, the move's colour, the code's
    // picture, whether the code is grey, and what a screen reader hears of the code.
    QString look(int row) const {
        const QModelIndex code = grid_->model()->index(row - 1, CodeColumn);
        const bool grey = code.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(128, 128, 128);
        return QStringList{
            pictureWord(grid_->Cell(GridControl::CellPicture, row, ChangeColumn).value<QPixmap>()),
            QString::number(colour(row, ChangeColumn), 16),
            QString::number(colour(row, MoveColumn), 16),
            pictureWord(grid_->Cell(GridControl::CellPicture, row, CodeColumn).value<QPixmap>()),
            grey ? "grey" : "not grey",
            code.data(Qt::AccessibleDescriptionRole).toString()}
            .join(" | ");
    }
    QMap<QString, QString> looksByCode() const {
        QMap<QString, QString> looks;
        for (int row = 1; row < grid_->Rows(); ++row) {
            looks.insert(grid_->TextMatrix(row, CodeColumn), look(row));
        }
        return looks;
    }
    // The note on a stale code, checked to be what a screen reader says too.
    QString codeNote(int row) const {
        const QString note = grid_->CellToolTip(row, CodeColumn);
        if (grid_->model()->index(row - 1, CodeColumn).data(Qt::AccessibleDescriptionRole).toString() !=
            note) {
            return "accessible description differs from the tooltip";
        }
        return note;
    }

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        const QString replies = QuoteServer::writeRepliesFile(
            temp_.path(), {
                              {"UP", quoteLine("UP", "10", "+0.5")},
                              {"DOWN", quoteLine("DOWN", "10", "-0.5")},
                              {"FLAT", quoteLine("FLAT", "10", "+0.00")},
                              {"SAME", quoteLine("SAME", "2.5", "2.5")},
                              {"FROMNEG", quoteLine("FROMNEG", "10.01", "+47.64")},
                              {"STILLNEG", quoteLine("STILLNEG", "-30", "+7.63")},
                              {"TONEG", quoteLine("TONEG", "-37.63", "-55.90")},
                              {"A B", quoteLine("A B", "1", "0")},
                              {"A&B", quoteLine("A&B", "2", "0")},
                              {"A#B", quoteLine("A#B", "3", "0")},
                              {"A+B", quoteLine("A+B", "4", "0")},
                              {"SHORT", "\"SHORT\",1,2"},
                              {"GAPS", "\"GAPS\",10,\"6/5/2006\",\"4:10pm\",N/A,"
                                       "N/A,10.2, ,\"N/A\""},
                          });
        server_ = std::make_unique<QuoteServer>(QStringList{"--replies", replies});
        QVERIFY(server_->isRunning());
        qputenv("TEMP", QFile::encodeName(temp_.path()));
        QLocale::setDefault(QLocale::c()); // "." in the percentages
    }
    void init() {
        qputenv("PELLORY_QUOTE_HOST", server_->hostPort().toLatin1());
        server_->resetStats();
        grid_ = std::make_unique<GridControl>();
        grid_->SetColumnCount(10);
        grid_->SetRowPictures(up_, down_, bell_);
        grid_->SetPictureName(bell_, "Alert fired");
        bar_ = std::make_unique<PictureBox>();
        bar_->resize(257, 15);
        unloaded_ = false;
    }
    void cleanup() {
        SetPumpHook({});
        bar_.reset();
        grid_.reset();
        // However a run ended, it took its hourglass away.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void onlyTheHeaderRow() {
        fillGrid({});
        const auto drawn = watchBar();
        RefreshWatchList(target());
        QCOMPARE(labels(*drawn), QStringList{Complete});
        QCOMPARE(bar_->accessibleDescription(), Complete);
        QCOMPARE(server_->stats().value("requests"), 0);
    }

    // The percentage is the change over the size of the previous close, which is last minus
    // change. UP: 0.5 / 9.5 = 5.263 %; DOWN: -0.5 / 10.5 = -4.762 %. FROMNEG: 47.64 / 37.63 =
    // 126.601 %, the sign of the close left out so that a rise stays positive. SAME has a previous
    // close of 0, so 0 % is written instead of a division and its colour stays as it was, while
    // the arrow still follows the change.
    void quoteIsWrittenIntoItsRow_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("percentage");
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<uint>("changeColour");
        QTest::addColumn<uint>("percentageColour");
        const uint unchanged = ColourValue::WindowText;
        QTest::newRow("rise") << "UP" << 10.0 << 0.5 << "5.263 %"
                              << "up" << uint(ColourValue::Green) << uint(ColourValue::Green);
        QTest::newRow("fall") << "DOWN" << 10.0 << -0.5 << "-4.762 %"
                              << "down" << uint(ColourValue::Red) << uint(ColourValue::Red);
        QTest::newRow("last equal to change") << "SAME" << 2.5 << 2.5 << "0 %"
                                              << "up" << uint(ColourValue::Green) << unchanged;
        // From a close below zero the move has the change's sign and colour.
        QTest::newRow("rise from a negative close")
            << "FROMNEG" << 10.01 << 47.64 << "126.601 %"
            << "up" << uint(ColourValue::Green) << uint(ColourValue::Green);
        QTest::newRow("rise that stays below zero")
            << "STILLNEG" << -30.0 << 7.63 << "20.276 %"
            << "up" << uint(ColourValue::Green) << uint(ColourValue::Green);
        QTest::newRow("fall below zero") << "TONEG" << -37.63 << -55.9 << "-305.966 %"
                                         << "down" << uint(ColourValue::Red) << uint(ColourValue::Red);
    }
    void quoteIsWrittenIntoItsRow() {
        QFETCH(QString, code);
        QFETCH(double, last);
        QFETCH(double, change);
        QFETCH(QString, percentage);
        QFETCH(QString, arrow);
        QFETCH(uint, changeColour);
        QFETCH(uint, percentageColour);
        fillGrid({code});
        RefreshWatchList(target());
        QCOMPARE(grid_->Value(1, LastColumn).toDouble(), last);
        QCOMPARE(grid_->Value(1, ChangeColumn).toDouble(), change);
        QCOMPARE(grid_->TextMatrix(1, MoveColumn), percentage);
        QCOMPARE(grid_->Value(1, OpenColumn).toDouble(), 9.8);
        QCOMPARE(grid_->Value(1, HighColumn).toDouble(), 10.2);
        QCOMPARE(grid_->Value(1, LowColumn).toDouble(), 9.7);
        QCOMPARE(grid_->Value(1, CloseColumn), grid_->Value(1, LastColumn));
        QCOMPARE(grid_->Value(1, VolumeColumn).toDouble(), 1000.0);
        QCOMPARE(picture(1), (arrow == "up" ? up_ : down_).cacheKey());
        QCOMPARE(grid_->Cell(GridControl::CellPictureAlignment, 1, ChangeColumn).toInt(),
                 int(GridAlignLeftCentre));
        QCOMPARE(colour(1, ChangeColumn), changeColour);
        QCOMPARE(colour(1, MoveColumn), percentageColour);
        QCOMPARE(grid_->TextMatrix(1, CodeColumn), code);
        QVERIFY(!grid_->Quote(1).stale);
    }

    void noChangeKeepsTheEarlierArrowAndColours() {
        fillGrid({"FLAT"});
        // A red down arrow is put in beforehand, so that a cell left alone can be told from one
        // that was reset or painted anew.
        grid_->SetCell(GridControl::CellPicture, 1, ChangeColumn, down_);
        grid_->SetCell(GridControl::CellForeColor, 1, ChangeColumn, uint(ColourValue::Red));
        grid_->SetCell(GridControl::CellForeColor, 1, MoveColumn, uint(ColourValue::Red));
        RefreshWatchList(target());
        QCOMPARE(picture(1), down_.cacheKey());
        QCOMPARE(colour(1, ChangeColumn), uint(ColourValue::Red));
        QCOMPARE(colour(1, MoveColumn), uint(ColourValue::Red));
        QCOMPARE(grid_->Value(1, ChangeColumn).toDouble(), 0.0);
        QCOMPARE(grid_->TextMatrix(1, MoveColumn), "0 %");
        QCOMPARE(grid_->Value(1, LastColumn).toDouble(), 10.0);
    }

    // A figure the source did not give is an empty cell, never 0; without a change the old arrow and colours
    // go too, as they would tell of a move. The row is fresh all the same, and its code says what is missing.
    void figuresNotGivenAreEmptyCells() {
        fillGrid({"GAPS"});
        grid_->SetCell(GridControl::CellPicture, 1, ChangeColumn, down_);
        grid_->SetCell(GridControl::CellForeColor, 1, ChangeColumn, uint(ColourValue::Red));
        grid_->SetCell(GridControl::CellForeColor, 1, MoveColumn, uint(ColourValue::Red));
        for (const int column : {ChangeColumn, MoveColumn, OpenColumn, LowColumn, VolumeColumn}) {
            grid_->SetCell(GridControl::CellValue, 1, column, 1.0);
        }
        RefreshWatchList(target());
        QVERIFY(!grid_->Quote(1).stale);
        QCOMPARE(grid_->Value(1, LastColumn).toDouble(), 10.0);
        QCOMPARE(grid_->Value(1, CloseColumn).toDouble(), 10.0);
        QCOMPARE(grid_->Value(1, HighColumn).toDouble(), 10.2);
        for (const int column : {ChangeColumn, MoveColumn, OpenColumn, LowColumn, VolumeColumn}) {
            QVERIFY2(!grid_->Value(1, column).isValid(), qPrintable(QString::number(column)));
        }
        QCOMPARE(picture(1), QPixmap().cacheKey());
        QCOMPARE(colour(1, ChangeColumn), uint(ColourValue::WindowText));
        QCOMPARE(colour(1, MoveColumn), uint(ColourValue::WindowText));
        QVERIFY(grid_->Quote(1).lastGood->ChangeMissing());
        QCOMPARE(codeNote(1), "Last trade 4:10pm Mon 5 Jun 2006, exchange time.\n"
                              "No change, open price, day's low or volume from the source.");
    }

    // What the code says comes in one order: why its prices are old, when they traded, what the source left
    // out, and that the demo made them up.
    void codeNoteOrder() {
        EntryQuote quote;
        QuoteRecord record;
        record.Missing = QuoteRecord::OpenField;
        quote.lastGood = record;
        quote.quotedAt = QDateTime(QDate(2024, 3, 5), QTime(14, 2));
        quote.lastTrade = QDateTime(QDate(2024, 3, 5), QTime(16, 0), Qt::UTC);
        quote.stale = true;
        // The last argument stands for the present day and decides whether the year is named: on 1
        // June 2024 a trade of 5 March 2024 goes without it, on 2 January 2025 it doesn't. The
        // time stays at 4:00pm as the exchange gave it, with no change to local time.
        QCOMPARE(CodeNote(quote, "No quote at 14:32: why. Prices from 14:02.", true, QDate(2024, 6, 1)),
                 "No quote at 14:32: why. Prices from 14:02.\n"
                 "Last trade 4:00pm Tue 5 Mar, exchange time.\n"
                 "No open price from the source.\n"
                 "demo price");
        quote.stale = false;
        QCOMPARE(CodeNote(quote, QString(), false, QDate(2025, 1, 2)),
                 "Last trade 4:00pm Tue 5 Mar 2024, exchange time.\nNo open price from the source.");
    }

    // A row's arrow, colours, bell and notes are its entry's: a sort or a removal above it takes them along.
    void theLookGoesWithItsEntry_data() {
        QTest::addColumn<GridOperation>("operation");
        QTest::addColumn<QStringList>("codes"); // from the top, afterwards
        QTest::newRow("sorted by code") << GridOperation([](GridControl& g) { g.SortByColumn(CodeColumn); })
                                        << QStringList{"DOWN", "GAPS", "SHORT", "UP"};
        QTest::newRow("the first row removed")
            << GridOperation([](GridControl& g) { g.RemoveItem(1); }) << QStringList{"DOWN", "SHORT", "GAPS"};
    }
    void theLookGoesWithItsEntry() {
        QFETCH(GridOperation, operation);
        QFETCH(QStringList, codes);
        fillGrid({"UP", "DOWN", "SHORT", "GAPS"});
        RefreshWatchList(target());
        grid_->SetAlertLine(2, "Alert fired: price at or below 11 at 14:02.");
        const QMap<QString, QString> before = looksByCode();
        QCOMPARE(before["UP"], "up | 8000 | 8000 | none | not grey | ");
        QCOMPARE(before["DOWN"],
                 "down | ff | ff | bell | not grey | Alert fired Alert fired: price at or below "
                 "11 at 14:02.");
        QVERIFY2(QRegularExpression("^none \\| 80000008 \\| 80000008 \\| none \\| grey \\| No quote yet: ")
                     .match(before["SHORT"])
                     .hasMatch(),
                 qPrintable(before["SHORT"]));
        QVERIFY2(before["GAPS"].startsWith("none | 80000008 | 80000008 | none | not grey | Last trade "),
                 qPrintable(before["GAPS"]));

        operation(*grid_);
        QCOMPARE(grid_->Rows(), codes.size() + 1);
        for (int row = 1; row <= codes.size(); ++row) {
            QCOMPARE(grid_->TextMatrix(row, CodeColumn), codes[row - 1]);
            QCOMPARE(look(row), before[codes[row - 1]]);
        }
    }

    // Everything the code says comes in one order, in the tooltip and to a screen reader alike: why the
    // prices are old, when they traded, what the source left out, that the demo made them up, and last the
    // alert that fired, after the bell's name.
    void theCodeSaysAllInOneOrder_data() {
        QTest::addColumn<bool>("stale");
        QTest::addColumn<int>("lines");
        QTest::newRow("fresh") << false << 4;
        QTest::newRow("stale") << true << 5;
    }
    void theCodeSaysAllInOneOrder() {
        QFETCH(bool, stale);
        QFETCH(int, lines);
        QuoteEndpoint demo;
        demo.hostPort = server_->hostPort();
        demo.own = true;
        demo.demo = true;
        fillGrid({"GAPS"});
        RefreshWatchList(target(demo));
        const QString alert = "Alert fired: price at or above 10 at 14:02. <b>";
        grid_->SetAlertLine(1, alert);
        if (stale) {
            demo.hostPort = QString::fromLatin1(Unreachable);
            RefreshWatchList(target(demo));
        }
        QCOMPARE(grid_->Quote(1).stale, stale);
        const QString note = grid_->CellToolTip(1, CodeColumn);
        QStringList expected{"Last trade 4:10pm Mon 5 Jun 2006, exchange time.",
                             "No change, open price, day's low or volume from the source.", "demo price",
                             alert};
        const QStringList shown = note.split(u'\n');
        QCOMPARE(shown.size(), lines);
        if (stale) {
            QVERIFY2(staleNote("the request failed: .*", AtTime).match(shown[0]).hasMatch(),
                     qPrintable(note));
            expected.prepend(shown[0]);
        }
        QCOMPARE(shown, expected);
        const QModelIndex code = grid_->model()->index(0, CodeColumn);
        QCOMPARE(code.data(Qt::AccessibleDescriptionRole).toString(), "Alert fired " + note);
        // Each line shows as its characters.
        QStringList tip = expected;
        tip.first() = tip.first().toHtmlEscaped();
        tip.last() = "Alert fired: price at or above 10 at 14:02. &lt;b&gt;";
        QCOMPARE(code.data(Qt::ToolTipRole).toString(), "<qt>" + tip.join("<br>"));
    }

    // The alert's line and bell outlive later quotes, good or not, and go when the user has seen them,
    // leaving what the quote says.
    void theBellStaysUntilSeen() {
        fillGrid({"GAPS"});
        RefreshWatchList(target());
        const QString quoteNote = grid_->CellToolTip(1, CodeColumn);
        QVERIFY(!quoteNote.isEmpty());
        grid_->SetAlertLine(1, "Alert fired: price at or above 10 at 14:02.");
        RefreshWatchList(target());
        QCOMPARE(grid_->AlertLine(1), "Alert fired: price at or above 10 at 14:02.");
        qputenv("PELLORY_QUOTE_HOST", Unreachable);
        RefreshWatchList(target());
        QVERIFY(grid_->Quote(1).stale);
        QCOMPARE(pictureWord(grid_->Cell(GridControl::CellPicture, 1, CodeColumn).value<QPixmap>()), "bell");
        QVERIFY(grid_->CellToolTip(1, CodeColumn).endsWith("\nAlert fired: price at or above 10 at 14:02."));

        grid_->SetAlertLine(1, QString());
        QVERIFY(grid_->AlertLine(1).isEmpty());
        QCOMPARE(pictureWord(grid_->Cell(GridControl::CellPicture, 1, CodeColumn).value<QPixmap>()), "none");
        const QString note = codeNote(1);
        QVERIFY2(note.endsWith("\n" + quoteNote) && !note.contains("Alert fired"), qPrintable(note));
    }

    // A row's share counts all rows, those without a code too: the code in row 2 of 3 draws 67,
    // and the rows on either side draw nothing and send no request.
    void rowWithoutACodeIsSkipped() {
        fillGrid({"", "UP", ""});
        const auto drawn = watchBar();
        RefreshWatchList(target());
        QCOMPARE(labels(*drawn), (QStringList{updating(67), Complete}));
        QCOMPARE(server_->stats().value("gets"), 1);
        QVERIFY(!grid_->Value(1, LastColumn).isValid());
        QCOMPARE(grid_->Value(2, LastColumn).toDouble(), 10.0);
        QVERIFY(!grid_->Value(3, LastColumn).isValid());
    }

    void barAdvancesRowByRow() {
        QStringList codes;
        for (int i = 1; i <= 8; ++i) {
            codes << QString("R%1.AX").arg(i);
        }
        fillGrid(codes);
        const auto drawn = watchBar();
        RefreshWatchList(target());
        QCOMPARE(labels(*drawn),
                 (QStringList{updating(12), updating(25), updating(38), updating(50), updating(62),
                              updating(75), updating(88), updating(100), Complete}));
        for (int row = 1; row <= 8; ++row) {
            QVERIFY(grid_->Value(row, LastColumn).toDouble() > 0);
        }
    }

    void encodedSymbolsReachTheServerWhole() {
        fillGrid({"A B", "A&B", "A#B", "A+B"});
        RefreshWatchList(target());
        for (int row = 1; row <= 4; ++row) {
            QCOMPARE(grid_->Value(row, LastColumn).toDouble(), double(row));
        }
    }

    // A second refresh started while the first waits for a download runs to its end; the first then goes
    // on with its own rows, and the hourglass stays until the first is done.
    void refreshStartedFromThePump() {
        fillGrid({"UP", "DOWN", "SAME"});
        const auto drawn = watchBar();
        bool nested = false;
        bool hourglassAfterNested = false;
        SetPumpHook([&] {
            if (nested) {
                return;
            }
            nested = true;
            RefreshWatchList(target());
            hourglassAfterNested =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        RefreshWatchList(target());
        QVERIFY(hourglassAfterNested);
        QCOMPARE(labels(*drawn), (QStringList{updating(33), updating(67), updating(100), Complete,
                                              updating(33), updating(67), updating(100), Complete}));
        QCOMPARE(server_->stats().value("gets"), 6);
        QCOMPARE(grid_->Value(3, LastColumn).toDouble(), 2.5);
    }

    // A refresh writes its rows' replies into one file in turn and leaves none behind; a refresh started
    // while a row waits writes into another.
    void aRefreshLeavesNoReplyFile() {
        fillGrid({"UP", "DOWN", "SAME"});
        const auto replyFiles = [this] { return QDir(temp_.path()).entryList({"tvdata*"}, QDir::Files); };
        QSet<QString> seen;
        qsizetype mostAtOnce = 0;
        bool nested = false;
        SetPumpHook([&] {
            const QStringList files = replyFiles();
            mostAtOnce = std::max(mostAtOnce, files.size());
            for (const QString& name : files) {
                seen.insert(name);
            }
            if (!nested) {
                nested = true;
                RefreshWatchList(target());
            }
        });
        RefreshWatchList(target());
        QCOMPARE(server_->stats().value("gets"), 6);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(mostAtOnce, 2);
        QVERIFY(replyFiles().isEmpty());
    }

    // With the program's own service the refresh hands it the list first, so the codes are fetched upstream
    // in parallel; a refresh started inside it costs no second upstream request for any code.
    void ownServiceFetchesTheListAheadOnce() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.setDelay(300);
        const QStringList codes{"C1", "C2", "C3", "C4", "C5", "C6"};
        for (const QString& code : codes) {
            upstream.set(code, {200, "us-equity.json"});
        }
        const StartedQuoteService started = ownService("live", &upstream);
        QVERIFY(started.service);
        fillGrid(codes);
        const RefreshTarget run = target(started.endpoint);
        QVERIFY(run.endpoint.prefetch);
        bool nested = false;
        SetPumpHook([&] {
            if (!nested) {
                nested = true;
                RefreshWatchList(run);
            }
            QCoreApplication::processEvents();
        });
        RefreshWatchList(run);
        for (int row = 1; row <= codes.size(); ++row) {
            QVERIFY2(grid_->Value(row, LastColumn).toDouble() > 0, qPrintable(codeNote(row)));
        }
        for (const QString& code : codes) {
            QCOMPARE(upstream.requests(code), 1);
        }
        QVERIFY2(upstream.mostAtOnce() > 1, "the codes were fetched one after another");
    }

    // With the program's own service a price shows the decimals it trades in, up to eight: the reply's hint
    // when it is a whole number (beyond eight as eight), else as few from two on as give the last price and
    // the previous close exactly.
    void ownServicePricesShowTheirDecimals_data() {
        QTest::addColumn<QString>("meta"); // the chart reply's figures
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("change");
        const QString subPenny = R"("regularMarketPrice":0.0003,"previousClose":0.0002)";
        QTest::newRow("hint of 8 on a coin")
            << R"("regularMarketPrice":0.00001234,"previousClose":0.000012,"priceHint":8)"
            << "0.00001234"
            << "0.00000034";
        QTest::newRow("no hint below a tenth of a cent") << subPenny << "0.0003"
                                                         << "0.0001";
        QTest::newRow("hint of 4 on a currency pair")
            << R"("regularMarketPrice":1.0436,"previousClose":1.0448,"priceHint":4)"
            << "1.0436"
            << "-0.0012";
        QTest::newRow("hint of 12 as 8")
            << R"("regularMarketPrice":0.123456789,"previousClose":0.12,"priceHint":12)"
            << "0.12345679"
            << "0.00345679";
        QTest::newRow("hint of -1 as none") << subPenny + R"(,"priceHint":-1)"
                                            << "0.0003"
                                            << "0.0001";
        QTest::newRow("hint of 2.5 as none") << subPenny + R"(,"priceHint":2.5)"
                                             << "0.0003"
                                             << "0.0001";
        QTest::newRow("no hint, float noise is no decimal")
            << R"("regularMarketPrice":170.01,"previousClose":169.02)"
            << "170.01"
            << "0.99";
    }
    void ownServicePricesShowTheirDecimals() {
        QFETCH(QString, meta);
        QFETCH(QString, last);
        QFETCH(QString, change);
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        const QByteArray reply =
            R"({"chart":{"result":[{"meta":{)" + meta.toLatin1() + R"(}}],"error":null}})";
        upstream.set("COIN", {200, QString(), false, {}, reply});
        const StartedQuoteService started = ownService("live", &upstream);
        QVERIFY(started.service);
        SetUpWatchListGrid(*grid_, PriceDecimals::AsNeeded);
        fillGrid({"COIN"});
        RefreshWatchList(target(started.endpoint));
        QVERIFY2(!grid_->Quote(1).stale, qPrintable(codeNote(1)));
        QCOMPARE(grid_->TextMatrix(1, LastColumn), last);
        QCOMPARE(grid_->TextMatrix(1, CloseColumn), last);
        QCOMPARE(grid_->TextMatrix(1, ChangeColumn), change);
    }

    // With the program's own service a code's note starts with the company's name and the currency its prices
    // are in, told by the day answer its quote was made from; a later failed ask keeps them.
    void ownServiceNamesTheCode_data() {
        QTest::addColumn<QString>("meta"); // the chart reply's name and currency
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("a US share")
            << R"("currency":"USD","longName":"International Business Machines Corporation")"
            << "International Business Machines Corporation – prices in US dollar (USD)";
        QTest::newRow("a London share")
            << R"("currency":"GBp","longName":"Vodafone Group Public Limited Company")"
            << "Vodafone Group Public Limited Company – prices in pence sterling (GBp)";
        QTest::newRow("a short name alone") << R"("currency":"EUR","shortName":"  SAP   SE ")"
                                            << "SAP SE – prices in euro (EUR)";
        QTest::newRow("no currency") << R"("currency":null,"longName":"Acme Holdings plc")"
                                     << "Acme Holdings plc";
        QTest::newRow("no name") << R"("currency":"ZAc")"
                                 << "Prices in South African cents (ZAc)";
        QTest::newRow("neither") << R"("currency":null)" << QString();
    }
    void ownServiceNamesTheCode() {
        QFETCH(QString, meta);
        QFETCH(QString, firstLine);
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        const QByteArray reply =
            R"({"chart":{"result":[{"meta":{"regularMarketPrice":12.5,"previousClose":12,)" + meta.toUtf8() +
            R"(}}],"error":null}})";
        upstream.set("CODE", {200, QString(), false, {}, reply});
        StartedQuoteService started = ownService("live", &upstream);
        QVERIFY(started.service);
        fillGrid({"CODE"});
        const RefreshTarget run = target(started.endpoint);
        RefreshWatchList(run);
        QVERIFY2(!grid_->Quote(1).stale, qPrintable(codeNote(1)));
        // The rest of the note is what the row says without a name.
        const QString rest = "No open price, day's high, day's low or volume from the source.";
        QCOMPARE(codeNote(1), firstLine.isEmpty() ? rest : firstLine + u'\n' + rest);

        started.service.reset();
        RefreshWatchList(run);
        QVERIFY(grid_->Quote(1).stale);
        const QStringList lines = codeNote(1).split(u'\n');
        QCOMPARE(lines.size(), firstLine.isEmpty() ? 2 : 3);
        if (!firstLine.isEmpty()) {
            QCOMPARE(lines.first(), firstLine);
        }
    }

    // A quote host configured instead of the program's own service tells no name, though the quotes it
    // serves come from the same replies.
    void aConfiguredHostNamesNoCode() {
        ChartFixture upstream;
        QVERIFY(upstream.isRunning());
        upstream.set("IBM", {200, "day-after-close.json"});
        const QuoteServer host({"--source", "live", "--chart-url", upstream.baseUrl()});
        QVERIFY(host.isRunning());
        qputenv("PELLORY_QUOTE_HOST", host.hostPort().toLatin1());
        const RefreshTarget run = target();
        QVERIFY(!run.endpoint.details);
        fillGrid({"IBM"});
        RefreshWatchList(run);
        QVERIFY2(!grid_->Quote(1).stale, qPrintable(codeNote(1)));
        QVERIFY2(codeNote(1).startsWith("Last trade "), qPrintable(codeNote(1)));
    }

    // The demo source names the sample list's codes and the currency their market prices them in; a code
    // outside the list gets no name.
    void demoPricesNameTheSampleCodes() {
        const StartedQuoteService started = ownService("demo");
        QVERIFY(started.service);
        fillGrid({"VOD.L", "IBM", "NOT.LISTED"});
        RefreshWatchList(target(started.endpoint));
        QCOMPARE(codeNote(1).section(u'\n', 0, 0),
                 "Vodafone Group Public Limited Company – prices in pence sterling (GBp)");
        QCOMPARE(codeNote(2).section(u'\n', 0, 0),
                 "International Business Machines Corporation – prices in US dollar (USD)");
        QVERIFY2(codeNote(3).startsWith("Last trade "), qPrintable(codeNote(3)));
        QVERIFY2(codeNote(3).endsWith("demo price"), qPrintable(codeNote(3)));
    }

    // Rows are addressed by index: a quote that arrives for a row that has moved or gone is not written
    // anywhere, and the bar never passes 100.
    void rowRemovedWhileAQuoteIsFetched_data() {
        QTest::addColumn<int>("removeDuringRow");
        QTest::addColumn<QStringList>("expectedLabels");
        QTest::addColumn<QList<double>>("lastPrices"); // of the rows left, 0 for a row not written
        QTest::newRow("the first row") << 1 << QStringList{updating(100), Complete} << QList<double>{0, 2.5};
        QTest::newRow("the last row")
            << 3 << QStringList{updating(33), updating(67), Complete} << QList<double>{10, 10};
    }
    void rowRemovedWhileAQuoteIsFetched() {
        QFETCH(int, removeDuringRow);
        QFETCH(QStringList, expectedLabels);
        QFETCH(QList<double>, lastPrices);
        fillGrid({"UP", "DOWN", "SAME"});
        const auto drawn = watchBar();
        bool removed = false;
        SetPumpHook([&] {
            // A row's fetch runs after the draws of the rows before it.
            if (!removed && drawn->count() == removeDuringRow - 1) {
                removed = true;
                grid_->RemoveItem(removeDuringRow);
            }
        });
        RefreshWatchList(target());
        QVERIFY(removed);
        QCOMPARE(labels(*drawn), expectedLabels);
        QCOMPARE(grid_->Rows(), 3);
        for (int row = 1; row <= 2; ++row) {
            QCOMPARE(grid_->Value(row, LastColumn).toDouble(), lastPrices.at(row - 1));
        }
    }

    void windowUnloadedWhileAQuoteIsFetched() {
        fillGrid({"UP", "DOWN", "SAME"});
        const auto drawn = watchBar();
        // Once the window is unloaded the run stops without a word: the quote that was under way
        // isn't written, no further code is asked for, and not even the closing label is drawn.
        SetPumpHook([&] { unloaded_ = true; });
        RefreshWatchList(target());
        QCOMPARE(labels(*drawn), QStringList());
        QCOMPARE(server_->stats().value("gets"), 1);
        QVERIFY(!grid_->Value(1, LastColumn).isValid());
    }

    void gridDestroyedWhileAQuoteIsFetched() {
        fillGrid({"UP", "DOWN"});
        const auto drawn = watchBar();
        // From here on grid_ is null, so the test looks only at the bar and the server. The run
        // has to notice by itself that its grid is gone.
        SetPumpHook([&] { grid_.reset(); });
        RefreshWatchList(target());
        QCOMPARE(labels(*drawn), QStringList());
        QCOMPARE(server_->stats().value("gets"), 1);
    }

    // Prices that could not be fetched stay as they were, marked as old, until a good quote comes.
    void unreachableServiceKeepsThePrices() {
        fillGrid({"UP", "DOWN"});
        RefreshWatchList(target());
        const QString percentage = grid_->TextMatrix(1, MoveColumn);

        qputenv("PELLORY_QUOTE_HOST", Unreachable);
        // The good quote gave 10 here; 7 marks a price that can only have been kept.
        grid_->SetCell(GridControl::CellValue, 2, LastColumn, 7.0);
        const auto drawn = watchBar();
        RefreshWatchList(target());
        QCOMPARE(labels(*drawn), (QStringList{updating(50), updating(100), Complete}));
        QCOMPARE(grid_->Value(1, LastColumn).toDouble(), 10.0);
        QCOMPARE(grid_->Value(1, ChangeColumn).toDouble(), 0.5);
        QCOMPARE(grid_->TextMatrix(1, MoveColumn), percentage);
        QCOMPARE(picture(1), up_.cacheKey());
        QCOMPARE(grid_->Value(2, LastColumn).toDouble(), 7.0);
        QVERIFY(grid_->Quote(1).stale);
        QVERIFY(grid_->Quote(2).stale);
        // The last good quote stays with the entry beside the reason it is old.
        QCOMPARE(grid_->Quote(1).lastGood->Last, 10.0);
        QVERIFY(grid_->Quote(2).staleReason.startsWith("the request failed: "));
        QVERIFY(staleNote("the request failed: .*", AtTime).match(codeNote(2)).hasMatch());
        QCOMPARE(bar_->toolTip(), "2 of 2 codes not updated");
        QCOMPARE(bar_->accessibleDescription(), Complete + ". 2 of 2 codes not updated");

        qputenv("PELLORY_QUOTE_HOST", server_->hostPort().toLatin1());
        RefreshWatchList(target());
        QCOMPARE(grid_->Value(2, LastColumn).toDouble(), 10.0);
        QVERIFY(!grid_->Quote(1).stale);
        QVERIFY(!grid_->Quote(2).stale);
        QCOMPARE(colour(1, CodeColumn), uint(ColourValue::WindowText));
        QVERIFY(!codeToolTip(1).isValid());
        QVERIFY(!codeToolTip(2).isValid());
        QCOMPARE(bar_->toolTip(), QString());
        QCOMPARE(bar_->accessibleDescription(), Complete);
    }

    // Prices from the demo source say so on each code quoted, after the reason they are old when they are.
    void demoPricesAreLabelled() {
        QuoteEndpoint demo;
        demo.hostPort = server_->hostPort();
        demo.own = true;
        demo.demo = true;
        fillGrid({"UP", "SHORT"});
        RefreshWatchList(target(demo));
        QCOMPARE(codeNote(1), "demo price");
        // Never quoted: no prices of the demo's to label.
        QVERIFY2(codeNote(2).startsWith("No quote yet: "), qPrintable(codeNote(2)));

        QuoteEndpoint unreachable = demo;
        unreachable.hostPort = QString::fromLatin1(Unreachable);
        RefreshWatchList(target(unreachable));
        const QStringList lines = codeNote(1).split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(staleNote("the request failed: .*", AtTime).match(lines[0]).hasMatch(),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1], "demo price");

        QuoteEndpoint live = demo;
        live.demo = false;
        RefreshWatchList(target(live));
        QVERIFY(!codeToolTip(1).isValid());
    }

    // The words of the note, for a row quoted earlier, one whose prices came from the saved list, one never
    // quoted, and one whose last good quote was on another day.
    void staleNoteWords_data() {
        QTest::addColumn<QDateTime>("lastGood");
        QTest::addColumn<bool>("hasPrices");
        QTest::addColumn<QString>("note");
        const QString why = "the quote service answered 404 Not Found";
        // The present is 14:32 on 5 March 2024. A good quote of the same day is named by its time
        // alone, one of another day with the date as well. No time but prices in the row means the
        // saved list, and no prices at all gives the shorter note without a time.
        QTest::newRow("quoted") << QDateTime(QDate(2024, 3, 5), QTime(14, 2)) << true
                                << "No quote at 14:32: " + why + ". Prices from 14:02.";
        QTest::newRow("saved list") << QDateTime() << true
                                    << "No quote at 14:32: " + why + ". Prices from the saved list.";
        QTest::newRow("never") << QDateTime() << false << "No quote yet: " + why + ".";
        QTest::newRow("yesterday") << QDateTime(QDate(2024, 3, 4), QTime(16, 0)) << true
                                   << "No quote at 14:32: " + why + ". Prices from 2024-03-04 16:00.";
    }
    void staleNoteWords() {
        QFETCH(QDateTime, lastGood);
        QFETCH(bool, hasPrices);
        QFETCH(QString, note);
        const QDateTime at(QDate(2024, 3, 5), QTime(14, 32));
        QCOMPARE(StaleNote("the quote service answered 404 Not Found", at, lastGood, hasPrices), note);
    }

    // A refresh takes its times in UTC; the note tells them in the desktop's time zone.
    void staleNoteTellsTheLocalTime() {
        const QByteArray zone = qgetenv("TZ");
        const auto restore = qScopeGuard([&] {
            if (zone.isNull()) {
                qunsetenv("TZ");
            } else {
                qputenv("TZ", zone);
            }
            tzset();
        });
        qputenv("TZ", "EAT-3"); // three hours ahead of UTC, all year
        tzset();
        const QDateTime at(QDate(2024, 3, 5), QTime(11, 32), Qt::UTC);
        QCOMPARE(StaleNote("refused", at, at.addSecs(-30 * 60), true),
                 "No quote at 14:32: refused. Prices from 14:02.");
    }

    void replyWithoutAQuoteLineKeepsThatRowsPrices() {
        fillGrid({"SHORT", "UP"});
        grid_->SetCell(GridControl::CellValue, 1, LastColumn, 7.0);
        RefreshWatchList(target());
        QCOMPARE(grid_->Value(1, LastColumn).toDouble(), 7.0);
        // The reply does hold a last price, 1, but an incomplete line is not used in part: 7 stays
        // and the open price stays empty. As no quote came before, the 7 counts as from the saved
        // list.
        QVERIFY(!grid_->Value(1, OpenColumn).isValid());
        QVERIFY(grid_->Quote(1).stale);
        QVERIFY2(staleNote("the quote service sent an incomplete quote: \"\"SHORT\",1,2\"", "the saved list")
                     .match(codeNote(1))
                     .hasMatch(),
                 qPrintable(codeNote(1)));
        QCOMPARE(bar_->toolTip(), "1 of 2 codes not updated");
        QCOMPARE(grid_->Value(2, LastColumn).toDouble(), 10.0);
        QVERIFY(!grid_->Quote(2).stale);
        QVERIFY(!codeToolTip(2).isValid());
    }
};

PELLORY_TEST_MAIN(test_refresh, TestRefresh, QApplication)
#include "test_refresh.moc"
