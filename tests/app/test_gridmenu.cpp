#include "alerts/AlertDialog.h"
#include "chart/ChartWindow.h"
#include "core/Columns.h"
#include "downloader/Pump.h"
#include "quotes/PictureBox.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/GridControl.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

// The grid's context menu and what it offers: sorting by a column, exporting the list, importing codes.
class TestGridMenu : public WindowTest {
    Q_OBJECT
    std::unique_ptr<QuoteServer> server_;

    // Looked up afresh on each call, so it still finds the right grid after restart() has replaced
    // the window.
    GridControl& grid() const { return *WindowControl<GridControl>(*f_->window, "grdWatchList"); }

    void addEntry(const QString& code) {
        WindowControl<QLineEdit>(*f_->window, "txtCode")->setText(code);
        WindowControl<QComboBox>(*f_->window, "cmbExchange")->setCurrentIndex(0);
        QTest::mouseClick(WindowControl<QPushButton>(*f_->window, "cmbGetQuote"), Qt::LeftButton);
    }
    QStringList codes() const {
        QStringList shown;
        for (int row = 1; row < grid().Rows(); ++row) {
            shown << grid().TextMatrix(row, CodeColumn);
        }
        return shown;
    }
    QList<double> lastPrices() const {
        QList<double> prices;
        for (int row = 1; row < grid().Rows(); ++row) {
            prices << grid().Value(row, LastColumn).toDouble();
        }
        return prices;
    }
    void restart() {
        f_->window->close();
        f_->window.reset();
        f_->create();
    }
    // Opens the grid's menu as the user does from the keyboard, on the current cell, and returns it.
    QMenu* openMenu() {
        grid().setFocus();
        QTest::keyClick(&grid(), Qt::Key_Menu);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QStringList entries(const QMenu& menu) {
        QStringList texts;
        for (const QAction* action : menu.actions()) {
            texts << action->text();
        }
        return texts;
    }
    void choose(const QString& entry) {
        QMenu* menu = openMenu();
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                menu->close();
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable("no entry " + entry));
    }
    void clickHeading(int column) {
        QHeaderView* header = grid().horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = f_->folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return path;
    }

    void beforeFirstWindow() override {
        qputenv("TEMP", settingsFolder_.path().toLocal8Bit());
        const auto line = [](const char* symbol, const char* last) {
            return QString("\"%1\",%2,\"6/5/2006\",\"4:10pm\",+0.5,9.8,10.2,9.7,1000").arg(symbol, last);
        };
        const QString replies = QuoteServer::writeRepliesFile(
            settingsFolder_.path(),
            {{"AAA", line("AAA", "30")}, {"BBB", line("BBB", "10")}, {"CCC", line("CCC", "20")}});
        server_ = std::make_unique<QuoteServer>(QStringList{"--replies", replies});
        QVERIFY(server_->isRunning());
        qputenv("PELLORY_QUOTE_HOST", server_->hostPort().toLatin1());
    }
    void afterWindowGone() override {
        SetPumpHook({});
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

private slots:
    // The right button, the Menu key and Shift+F10 open the same menu, every entry named and reachable by
    // the arrow keys, "Sort by" first for the current cell's column.
    void theMenuOpensFromTheMouseAndTheKeyboard_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("right button") << 0;
        QTest::newRow("Menu key") << 1;
        QTest::newRow("Shift+F10") << 2;
    }
    void theMenuOpensFromTheMouseAndTheKeyboard() {
        QFETCH(int, how);
        QVERIFY(f_->showActive());
        addEntry("AAA");
        const QModelIndex cell = grid().model()->index(0, MoveColumn);
        grid().setFocus();
        grid().setCurrentIndex(cell);
        if (how == 0) {
            QTest::mouseClick(grid().viewport(), Qt::RightButton, {}, grid().visualRect(cell).center());
            // Where the platform makes no menu event of the button, the toolkit's own event stands in.
            if (!QApplication::activePopupWidget()) {
                const QPoint at = grid().visualRect(cell).center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid().viewport()->mapToGlobal(at));
                QApplication::sendEvent(grid().viewport(), &event);
            }
        } else {
            QTest::keyClick(&grid(), how == 1 ? Qt::Key_Menu : Qt::Key_F10,
                            how == 1 ? Qt::NoModifier : Qt::ShiftModifier);
        }
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QStringList expected{"Sort by % Move", "Chart of AAA…", "Alert for AAA…", "Export List…",
                                   "Import Codes…"};
        QCOMPARE(entries(*menu), expected);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(accessible);
        QCOMPARE(accessible->childCount(), expected.size());
        for (int child = 0; child < expected.size(); ++child) {
            QCOMPARE(accessible->child(child)->text(QAccessible::Name), expected[child]);
        }
        QCOMPARE(menu->activeAction(), menu->actions()[0]);
        for (int step = 1; step <= expected.size(); ++step) {
            QTest::keyClick(menu, Qt::Key_Down);
            QCOMPARE(menu->activeAction(), menu->actions()[step % expected.size()]);
        }
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    void thePictureColumnHasNoSortEntry() {
        QVERIFY(f_->showActive());
        addEntry("AAA");
        grid().setCurrentIndex(grid().model()->index(0, DeleteColumn));
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(entries(*menu),
                 (QStringList{"Chart of AAA…", "Alert for AAA…", "Export List…", "Import Codes…"}));
    }

    // The code's alerts open from the keyboard: its entry brings up that code's dialog.
    void alertForOpensTheCodesDialog() {
        QVERIFY(f_->showActive());
        addEntry("AAA");
        grid().setCurrentIndex(grid().model()->index(0, CodeColumn));
        choose("Alert for AAA…");
        // Nothing waits here, so the dialog must exist as a child of the window as soon as the
        // action's trigger() returns.
        const AlertDialog* dialog = f_->window->findChild<AlertDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Alert for AAA"));
    }

    // Although it stands among the private slots, Qt Test does not run it as a test, because it
    // returns a value.
    QList<ChartWindow*> chartWindows() const { return f_->window->findChildren<ChartWindow*>(); }

    // "Chart of" opens the code's own window, and asking again brings the same one forward; Esc closes it.
    // With a quote host of the list's own there are no charts, and the window says so.
    void chartOfOpensTheCodesWindow() {
        QVERIFY(f_->showActive());
        addEntry("AAA");
        grid().setCurrentIndex(grid().model()->index(0, LastColumn));
        choose("Chart of AAA…");
        QCOMPARE(chartWindows().size(), 1);
        ChartWindow* chart = chartWindows()[0];
        QTRY_VERIFY(chart->isActiveWindow());
        QCOMPARE(chart->Code(), QStringLiteral("AAA"));
        QCOMPARE(chart->windowTitle(), QStringLiteral("AAA"));
        // The chart is a child of the main window, which is how chartWindows() finds it, yet it
        // must be a window of its own.
        QVERIFY(chart->windowFlags().testFlag(Qt::Window));
        QCOMPARE(chart->findChild<QLabel*>("status")->text(),
                 "Charts come from the program's own quote service; this list uses the quote host " +
                     server_->hostPort() + ".");
        // Brings the main window back to the front, so that the menu key reaches the grid again.
        f_->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f_->window.get()));
        choose("Chart of AAA…");
        // Compares pointers, so a second window or a replacement for the first would both fail.
        QCOMPARE(chartWindows(), QList<ChartWindow*>{chart});
        // Becomes null when the chart is destroyed, so the wait below fails if Esc merely hides
        // the window.
        const QPointer<ChartWindow> open(chart);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == chart);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!open);
        QVERIFY(f_->window->isVisible());
    }

    // A double-click on a row's figures opens its chart; on its delete picture it removes that row alone.
    void aDoubleClickOpensTheChartOrRemovesOneRow() {
        QVERIFY(f_->showActive());
        for (const char* code : {"AAA", "BBB", "CCC"}) {
            addEntry(code);
        }
        // Press, release, double-click, release: what the platform sends for a double-click.
        const auto doubleClick = [this](int row, int column) {
            // Rows are the model's, from 0, so row 1 is BBB. The point is worked out once and kept
            // for the whole sequence, even if the rows move meanwhile.
            const QPoint at = grid().visualRect(grid().model()->index(row, column)).center();
            QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, at);
        };
        doubleClick(1, ChangeColumn);
        QCOMPARE(chartWindows().size(), 1);
        QCOMPARE(chartWindows()[0]->Code(), QStringLiteral("BBB"));
        // Removed at once, so that the final check counts just the charts opened by the second
        // double-click.
        delete chartWindows()[0];

        // Once AAA is removed, BBB moves up under the pointer while the rest of the double-click
        // is still to come. That remainder must neither remove BBB nor open its chart.
        doubleClick(0, DeleteColumn);
        QCOMPARE(codes(), (QStringList{"BBB", "CCC"}));
        QVERIFY(chartWindows().isEmpty());
    }

    // "Sort by" acts as a click on the heading: ascending, then descending.
    void sortByActsAsAClickOnTheHeading() {
        QVERIFY(f_->showActive());
        for (const char* code : {"CCC", "AAA", "BBB"}) {
            addEntry(code);
        }
        grid().setCurrentIndex(grid().model()->index(0, CodeColumn));
        choose("Sort by Code");
        QCOMPARE(codes(), (QStringList{"AAA", "BBB", "CCC"}));
        choose("Sort by Code");
        QCOMPARE(codes(), (QStringList{"CCC", "BBB", "AAA"}));
        QCOMPARE(grid().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // After a sort, the list is as if the codes had been added in that order: removing by picture, the
    // refresh, saving and loading all follow it.
    void theSortedOrderIsTheListsOwn() {
        QVERIFY(f_->showActive());
        for (const char* code : {"CCC", "AAA", "BBB"}) {
            addEntry(code);
        }
        QCOMPARE(lastPrices(), (QList<double>{20, 30, 10}));
        clickHeading(LastColumn);
        QCOMPARE(codes(), (QStringList{"BBB", "CCC", "AAA"}));

        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {},
                          grid().visualRect(grid().model()->index(0, DeleteColumn)).center());
        QCOMPARE(codes(), (QStringList{"CCC", "AAA"}));

        for (int row = 1; row < grid().Rows(); ++row) {
            grid().SetCell(GridControl::CellValue, row, LastColumn, QVariant());
        }
        server_->resetStats();
        QTest::mouseClick(WindowControl<QPushButton>(*f_->window, "cmdUpdate"), Qt::LeftButton);
        QCOMPARE(server_->stats().value("gets"), 2);
        QCOMPARE(lastPrices(), (QList<double>{20, 30}));

        restart();
        QCOMPARE(codes(), (QStringList{"CCC", "AAA"}));
    }

    // While a refresh runs, the headings and "Sort by" do nothing; the menu shows "Sort by" unavailable.
    void aSortDuringARefreshDoesNothing() {
        QVERIFY(f_->showActive());
        for (const char* code : {"CCC", "AAA", "BBB"}) {
            addEntry(code);
        }
        grid().setCurrentIndex(grid().model()->index(0, CodeColumn));
        bool tried = false;
        bool sortOffered = true;
        SetPumpHook([&] {
            if (tried) {
                return;
            }
            tried = true;
            clickHeading(CodeColumn);
            QMenu* menu = openMenu();
            if (menu) {
                sortOffered = menu->actions().value(0) && menu->actions()[0]->isEnabled();
                menu->close();
            }
            f_->window->mnuSort_Click(CodeColumn);
        });
        QTest::mouseClick(WindowControl<QPushButton>(*f_->window, "cmdUpdate"), Qt::LeftButton);
        SetPumpHook({});
        QVERIFY(tried);
        QVERIFY(!sortOffered);
        QCOMPARE(codes(), (QStringList{"CCC", "AAA", "BBB"}));
        QVERIFY(!grid().horizontalHeader()->isSortIndicatorShown());
        clickHeading(CodeColumn);
        QCOMPARE(codes(), (QStringList{"AAA", "BBB", "CCC"}));
    }

    void exportWritesTheListWhereTheUserChose() {
        QVERIFY(f_->showActive());
        addEntry("BBB");
        const QString path = f_->folder.filePath("list.csv");
        // Queued beforehand as the answer to the file dialog that the entry opens.
        f_->fileAnswers << path;
        choose("Export List…");
        QCOMPARE(f_->fileAsks.size(), 1);
        QCOMPARE(f_->fileAsks[0].first, FileDialogKind::Save);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The heading, the one entry and the empty piece after the final newline. Splitting on
        // "\n" leaves the "\r" in place, so the comparisons also check the CRLF line ends.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0],
                 QByteArray("code,last,change,% move,open,high,low,close,volume,time of last trade,stale,"
                            "reason\r"));
        QList<QByteArray> fields = lines[1].split(',');
        QCOMPARE(fields.size(), 12);
        // The time of last trade is the quote's own, when it gave one.
        QVERIFY(QRegularExpression("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d)?$")
                    .match(QString::fromUtf8(fields[9]))
                    .hasMatch());
        fields.removeAt(9);
        // The move is the change over the price before it: 0.5 / (10 - 0.5) = 5.263 %. The close
        // equals the last price, and the reason is empty, leaving the bare "\r" at the end.
        QCOMPARE(fields.join(','), QByteArray("BBB,10,0.5,5.263,9.8,10.2,9.7,10,1000,no,\r"));
        QVERIFY(f_->messages.isEmpty());
    }

    // A target that cannot be written (even by root: its folder is a plain file) says why, and nothing
    // else changes; a cancelled dialog does nothing at all.
    void aFailedOrCancelledExportChangesNothing() {
        QVERIFY(f_->showActive());
        addEntry("BBB");
        const QString notAFolder = writeFile("plain", "x");
        QVERIFY(!notAFolder.isEmpty());
        f_->fileAnswers << notAFolder + "/list.csv";
        choose("Export List…");
        QCOMPARE(f_->messages.size(), 1);
        QVERIFY(f_->messages[0].first.startsWith("The list could not be exported (" + notAFolder));
        QCOMPARE(f_->messages[0].second, MessageIcon::Warning);
        QCOMPARE(codes(), QStringList{"BBB"});

        // No answer is queued this time, which stands for a cancelled dialog: the question is
        // recorded, but no second message follows.
        choose("Export List…");
        QCOMPARE(f_->fileAsks.size(), 2);
        QCOMPARE(f_->messages.size(), 1);
    }

    // New codes are appended and refreshed once, with a message at the end; a CSV from a spreadsheet reads
    // as well as plain lines.
    void importAppendsTheNewCodesAndRefreshesOnce() {
        QVERIFY(f_->showActive());
        addEntry("BBB");
        const QString path =
            writeFile("codes.csv", "\xEF\xBB\xBF\"Code\",\"Name\"\r\n\"aaa\",\"A, Inc.\"\r\n\"bbb\",x\r\n"
                                   "not a code,y\r\n\r\nccc\r\n");
        f_->fileAnswers << path;
        server_->resetStats();
        choose("Import Codes…");
        QCOMPARE(f_->fileAsks.value(0).first, FileDialogKind::Open);
        QCOMPARE(codes(), (QStringList{"BBB", "AAA", "CCC"}));
        QCOMPARE(server_->stats().value("gets"), 3);
        QCOMPARE(lastPrices(), (QList<double>{10, 30, 20}));
        for (int row = 1; row < grid().Rows(); ++row) {
            QVERIFY(!grid().Cell(GridControl::CellPicture, row, DeleteColumn).value<QPixmap>().isNull());
        }
        QCOMPARE(WindowControl<PictureBox>(*f_->window, "picBar")->accessibleDescription().left(15),
                 "Update Complete");
        QCOMPARE(f_->messages.size(), 1);
        QCOMPARE(f_->messages[0].first,
                 "2 added, 1 already in the list, 1 skipped.\nFirst skipped: line 4, \"not a code,y\" (not a "
                 "code).");
        QCOMPARE(f_->messages[0].second, MessageIcon::Information);
    }

    void aFileThatCannotBeReadAddsNothing() {
        QVERIFY(f_->showActive());
        f_->fileAnswers << f_->folder.filePath("missing.csv");
        choose("Import Codes…");
        // The heading row alone, so the list is still empty.
        QCOMPARE(grid().Rows(), 1);
        QCOMPARE(f_->messages.size(), 1);
        QVERIFY(f_->messages[0].first.startsWith("The codes could not be imported ("));
        QCOMPARE(f_->messages[0].second, MessageIcon::Warning);
    }

    // What one window exports, another imports: the same codes in the same order.
    void exportAndImportRoundTrip() {
        QVERIFY(f_->showActive());
        for (const char* code : {"CCC", "AAA", "BBB"}) {
            addEntry(code);
        }
        clickHeading(CodeColumn);
        const QString path = f_->folder.filePath("carried.csv");
        f_->fileAnswers << path;
        choose("Export List…");
        while (grid().Rows() > 1) {
            grid().RemoveItem(1);
        }
        restart();
        QVERIFY(f_->showActive());
        QCOMPARE(grid().Rows(), 1);
        f_->fileAnswers << path;
        choose("Import Codes…");
        QCOMPARE(codes(), (QStringList{"AAA", "BBB", "CCC"}));
        QCOMPARE(f_->messages.value(0).first, "3 added, 0 already in the list, 0 skipped.");
    }
};

// The class is declared in a source file, so the code moc generates for it has to be included
// after the declaration.
PELLORY_TEST_MAIN(test_gridmenu, TestGridMenu, QApplication)
#include "test_gridmenu.moc"
