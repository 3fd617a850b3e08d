#include "app/frmWatchList.h"
#include "app/modmain.h"
#include "core/Columns.h"
#include "downloader/CurlInternetLayer.h"
#include "quotes/PictureBox.h"
#include "tests/app/WindowControl.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TemporarySettings.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/GridControl.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Prices the service never sends (its prices are positive), so a kept row is told from a written one.
constexpr double KeptLast = -7.25;
// These values have exact binary forms, so they can be compared with == after a trip through the
// grid.
constexpr double KeptOpen = -6.5;
constexpr double KeptVolume = -1;

const QString Complete = "Update Complete 100 %";

// Reply lines that look like quotes, or have as many commas, but are none for the code asked.
const QString CommaPage = "<html><body>Sorry, no, not, here, nor, there, nor, anywhere, at all</body></html>";
// A complete quote line that differs only in its symbol. It shows that the reply is checked
// against the code asked for.
const QString OtherSymbol = "\"MSFT\",12.34,\"6/5/2006\",\"4:10pm\",+0.12,12.20,12.40,12.15,812";
// The right symbol with every field but the price, which is not a number here.
const QString NoPrice = "\"NOPRICE\",N/A,\"6/5/2006\",\"4:10pm\",+0.12,12.20,12.40,12.15,812";

// Nothing listens on this port of the loopback.
const QString Refused = "127.0.0.1:1";

} // namespace

// The window's refresh over a list whose middle code meets a broken service: the refresh always ends, the
// window keeps running, and only a row whose request failed keeps its old prices.
class TestRefreshFaults : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    std::unique_ptr<QuoteServer> server_;
    // Members are destroyed in reverse order, so the window goes before the server and the folder
    // it uses.
    std::unique_ptr<frmWatchList> window_;

    // The new row is appended, and the prices are written to the row number given. The caller must
    // therefore pass 1, 2, 3 in order, row 0 being the heading. The leading tab leaves the first
    // column empty and puts the code in the second.
    void fillRow(int row, const QString& code) {
        GridControl& grid = *WindowControl<GridControl>(*window_, "grdWatchList");
        grid.AddItem('\t' + code);
        grid.SetCell(GridControl::CellValue, row, LastColumn, KeptLast);
        grid.SetCell(GridControl::CellValue, row, OpenColumn, KeptOpen);
        grid.SetCell(GridControl::CellValue, row, VolumeColumn, KeptVolume);
    }
    bool kept(int row) const {
        const GridControl& grid = *WindowControl<GridControl>(*window_, "grdWatchList");
        return grid.Value(row, LastColumn).toDouble() == KeptLast &&
               grid.Value(row, OpenColumn).toDouble() == KeptOpen &&
               grid.Value(row, VolumeColumn).toDouble() == KeptVolume;
    }
    // This is not the opposite of kept: a row with only some of its prices replaced fails both.
    // The tests check the two separately for that reason.
    bool quoted(int row) const {
        const GridControl& grid = *WindowControl<GridControl>(*window_, "grdWatchList");
        return grid.Value(row, LastColumn).toDouble() > 0 && grid.Value(row, OpenColumn).toDouble() > 0 &&
               grid.Value(row, VolumeColumn).toDouble() > 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        TemporarySettings::UseIn(folder_.path());
        qputenv("TEMP", folder_.path().toLocal8Bit());
        const QString replies = QuoteServer::writeRepliesFile(folder_.path(), {
                                                                                  {"HANG", "!hang"},
                                                                                  {"RESET", "!reset"},
                                                                                  {"SHORT", "!short-body"},
                                                                                  {"MISSING", "!404"},
                                                                                  {"BROKEN", "!500"},
                                                                                  {"HUGE", "!size:2097152"},
                                                                                  {"DRIP", "!drip:20"},
                                                                                  {"NOISE", "!garbage"},
                                                                                  {"PAGE", "!html"},
                                                                                  {"CUT", "!cut-last-field"},
                                                                                  {"COMMAS", "!404-commas"},
                                                                                  {"PAGE200", CommaPage},
                                                                                  {"OTHER", OtherSymbol},
                                                                                  {"NOPRICE", NoPrice},
                                                                              });
        server_ = std::make_unique<QuoteServer>(QStringList{"--replies", replies});
        QVERIFY(server_->isRunning());
        // A silent service is given up on soon; the ceilings of the whole run stay generous.
        DefaultCurlLayer().setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(2000));
    }
    void init() {
        const QString list = folder_.filePath("watchlist.tvw");
        window_ = std::make_unique<frmWatchList>(WatchListPlaces{list, list});
        modmain::frmWatchList = window_.get();
        window_->MsgBox = [](const QString&, MessageIcon) {};
        window_->OpenPage = [](const QString&) {};
        window_->show();
    }
    void cleanup() {
        window_.reset();
        modmain::frmWatchList = nullptr;
    }

    void refreshOutlivesAFault_data() {
        QTest::addColumn<QString>("middle");
        QTest::addColumn<bool>("refused");      // the whole list asks a port nothing listens on
        QTest::addColumn<bool>("middleQuoted"); // the middle row gets a quote instead of keeping its prices
        // The code itself is a good one. Only the port is dead, so all three rows fail, not just
        // the middle one.
        QTest::newRow("connection refused") << "FINE" << true << false;
        QTest::newRow("hang") << "HANG" << false << false;
        QTest::newRow("reset") << "RESET" << false << false;
        QTest::newRow("short body") << "SHORT" << false << false;
        QTest::newRow("404") << "MISSING" << false << false;
        QTest::newRow("500") << "BROKEN" << false << false;
        QTest::newRow("2 MiB without a comma") << "HUGE" << false << false;
        // Slow but never silent for long: the whole line arrives.
        QTest::newRow("drip") << "DRIP" << false << true;
        // Read like any reply: too few fields for a quote.
        QTest::newRow("garbage") << "NOISE" << false << false;
        QTest::newRow("html") << "PAGE" << false << false;
    }
    void refreshOutlivesAFault() {
        QFETCH(QString, middle);
        QFETCH(bool, refused);
        QFETCH(bool, middleQuoted);
        qputenv("PELLORY_QUOTE_HOST", (refused ? Refused : server_->hostPort()).toLatin1());
        fillRow(1, "FIRST");
        fillRow(2, middle);
        fillRow(3, "LAST");

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // A timer with interval 0 fires whenever events are processed. The click below returns
        // only after its handlers have run, so a tick can only come from events handled during the
        // refresh. That is the proof that the window stayed alive.
        ticker.start(0);
        WindowControl<QPushButton>(*window_, "cmdUpdate")->click();
        ticker.stop();

        QVERIFY(ticks > 0);
        QVERIFY(window_->isVisible());
        // A refused port fails all 3 codes, the slow but whole reply fails none, and the other
        // faults fail the middle code alone. The bar still reads 100 % when codes have failed,
        // with the number of them added.
        const int failed = refused ? 3 : middleQuoted ? 0 : 1;
        QCOMPARE(WindowControl<PictureBox>(*window_, "picBar")->accessibleDescription(),
                 failed == 0 ? Complete : Complete + QString(". %1 of 3 codes not updated").arg(failed));
        // Three codes and the heading make 4: the refresh neither adds nor drops a row.
        QCOMPARE(WindowControl<GridControl>(*window_, "grdWatchList")->Rows(), 4);
        for (int row : {1, 3}) {
            QCOMPARE(quoted(row), !refused);
            QCOMPARE(kept(row), refused);
            QCOMPARE(WindowControl<GridControl>(*window_, "grdWatchList")->Quote(row).stale, refused);
        }
        QCOMPARE(quoted(2), middleQuoted);
        // Checked besides quoted, so that a middle row with a mix of old and new prices fails.
        QCOMPARE(kept(2), !middleQuoted);
        QCOMPARE(WindowControl<GridControl>(*window_, "grdWatchList")->Quote(2).stale, !middleQuoted);
    }

    // A reply that is not a whole, well-formed quote line for the code leaves the row's prices as they were
    // and marks it stale, with the reason in its tooltip; the rows around it are quoted.
    void replyThatIsNoQuoteKeepsTheRow_data() {
        QTest::addColumn<QString>("middle");
        // The text is searched for within the tooltip, so it may be only the beginning of the
        // reason, as in the first row. Quoted replies are cut at 80 characters: the page with
        // commas has 81 and loses its final ">", while the two quote lines are shorter and appear
        // whole.
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut inside its last field") << "CUT"
                                                   << "the request failed: transfer closed with ";
        // Here the status decides, and the page itself is not quoted. The same kind of page sent
        // with status 200 has to be recognised by its contents.
        QTest::newRow("error page with commas, 404") << "COMMAS"
                                                     << "the quote service answered 404 Not Found.";
        // At most 80 characters of it.
        QTest::newRow("error page with commas, 200")
            << "PAGE200"
            << "the quote service answered \"" + CommaPage.left(80) + "\".";
        QTest::newRow("another symbol") << "OTHER"
                                        << "the quote service answered \"" + OtherSymbol + "\".";
        QTest::newRow("no price") << "NOPRICE"
                                  << "the quote service has no price for it: \"" + NoPrice + "\".";
    }
    void replyThatIsNoQuoteKeepsTheRow() {
        QFETCH(QString, middle);
        QFETCH(QString, reason);
        qputenv("PELLORY_QUOTE_HOST", server_->hostPort().toLatin1());
        fillRow(1, "FIRST");
        fillRow(2, middle);
        fillRow(3, "LAST");
        WindowControl<QPushButton>(*window_, "cmdUpdate")->click();

        GridControl& grid = *WindowControl<GridControl>(*window_, "grdWatchList");
        QVERIFY(quoted(1) && quoted(3));
        QVERIFY(kept(2));
        // The change and move cells are empty, not kept: without a new quote there is no movement
        // to show.
        QCOMPARE(grid.Value(2, ChangeColumn), QVariant());
        QCOMPARE(grid.TextMatrix(2, MoveColumn), QString());
        QVERIFY(grid.Quote(2).stale);
        // The model does not count the heading row, so grid row 2 is model row 1.
        const QModelIndex code = grid.model()->index(1, CodeColumn);
        const QString note = grid.CellToolTip(2, CodeColumn);
        // The time in the note varies, so its start, reason and end are checked one by one. On
        // failure the whole note is printed.
        QVERIFY2(note.startsWith("No quote at ") && note.contains(": " + reason) &&
                     note.endsWith(" Prices from the saved list."),
                 qPrintable(note));
        // Screen readers get the same explanation as the tooltip.
        QCOMPARE(code.data(Qt::AccessibleDescriptionRole).toString(), note);
        // The neighbours were quoted, so the bar counts one failure out of three, both in its
        // tooltip and in its accessible text.
        QCOMPARE(WindowControl<PictureBox>(*window_, "picBar")->toolTip(), "1 of 3 codes not updated");
        QCOMPARE(WindowControl<PictureBox>(*window_, "picBar")->accessibleDescription(),
                 Complete + ". 1 of 3 codes not updated");
    }
};

PELLORY_TEST_MAIN(test_refreshfaults, TestRefreshFaults, QApplication)
#include "test_refreshfaults.moc"
