#include "core/UserSettings.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/QuoteServer.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/GridControl.h"
#include "watchlist/IntervalSetting.h"
#include "watchlist/WatchListGrid.h"
#include "watchlist/WatchListStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

// What the window's load, unload, "Quote It" and grid click do with the list, the interval and the user.
class TestHandlers : public WindowTest {
    Q_OBJECT
    std::unique_ptr<QuoteServer> server_;

    // Adds an entry the way the user does: type, pick, press "Quote It".
    void addEntry(const QString& code, int exchange) {
        WindowControl<QLineEdit>(*f_->window, "txtCode")->setText(code);
        WindowControl<QComboBox>(*f_->window, "cmbExchange")->setCurrentIndex(exchange);
        QTest::mouseClick(WindowControl<QPushButton>(*f_->window, "cmbGetQuote"), Qt::LeftButton);
    }

    // Closes the window and opens a new one on the same list file, as a restart of the program does.
    void restart() {
        f_->window->close();
        f_->window.reset();
        f_->create();
    }

    QStringList codes() const {
        QStringList shown;
        for (int row = 1; row < WindowControl<GridControl>(*f_->window, "grdWatchList")->Rows(); ++row) {
            shown << WindowControl<GridControl>(*f_->window, "grdWatchList")->TextMatrix(row, 1);
        }
        return shown;
    }

    // A list file at path holding the codes, as a window saves it.
    void writeList(const QString& path, const QStringList& codes) {
        GridControl grid;
        SetUpWatchListGrid(grid);
        for (const QString& code : codes) {
            grid.AddItem(u'\t' + code);
        }
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        SaveWatchList(grid, path);
    }

    static void setModified(const QString& path, const QDateTime& time) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    void beforeFirstWindow() override {
        qputenv("TEMP", settingsFolder_.path().toLocal8Bit());
        server_ = std::make_unique<QuoteServer>();
        QVERIFY(server_->isRunning());
        qputenv("PELLORY_QUOTE_HOST", server_->hostPort().toLatin1());
    }
    void beforeEachWindow() override { WriteInterval(QStringLiteral("0")); }
    void afterWindowGone() override { QLocale::setDefault(QLocale::c()); }

private slots:

    void firstStartHasAnEmptyListAndNoInterval() {
        QCOMPARE(WindowControl<GridControl>(*f_->window, "grdWatchList")->Rows(), 1);
        QCOMPARE(WindowControl<QLineEdit>(*f_->window, "txtTime")->text(), QStringLiteral("0"));
    }

    void quoteItAddsTheQualifiedCode() {
        addEntry(QStringLiteral("abc"), 7);
        GridControl& grid = *WindowControl<GridControl>(*f_->window, "grdWatchList");
        QCOMPARE(grid.Rows(), 2);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("ABC.AX"));
        QVERIFY(!grid.Cell(GridControl::CellPicture, 1, 0).value<QPixmap>().isNull());
        QCOMPARE(WindowControl<QLineEdit>(*f_->window, "txtCode")->text(), QString());
        QCOMPARE(WindowControl<QComboBox>(*f_->window, "cmbExchange")->currentIndex(), -1);
        QVERIFY(f_->messages.isEmpty());
    }

    void quoteItTellsWhatIsMissing_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("exchange");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << "" << -1 << "Please enter a code to add to the watchlist.";
        QTest::newRow("no code") << "" << 3 << "Please enter a code to add to the watchlist.";
        QTest::newRow("no exchange") << "abc" << -1 << "Please select a exchange for this code.";
    }
    void quoteItTellsWhatIsMissing() {
        QFETCH(QString, code);
        QFETCH(int, exchange);
        QFETCH(QString, message);
        addEntry(code, exchange);
        QCOMPARE(f_->messages.size(), 1);
        QCOMPARE(f_->messages[0].first, message);
        QCOMPARE(f_->messages[0].second, MessageIcon::Information);
        QCOMPARE(WindowControl<GridControl>(*f_->window, "grdWatchList")->Rows(), 1);
    }

    void clickOnADeletePictureRemovesItsRow() {
        QVERIFY(f_->showActive());
        addEntry(QStringLiteral("abc"), 0);
        addEntry(QStringLiteral("def"), 0);
        addEntry(QStringLiteral("ghi"), 0);
        GridControl& grid = *WindowControl<GridControl>(*f_->window, "grdWatchList");
        const QModelIndex secondEntry = grid.model()->index(1, 0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(secondEntry).center());
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("ABC"));
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("GHI"));

        const QModelIndex codeCell = grid.model()->index(0, 1);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(codeCell).center());
        QCOMPARE(grid.Rows(), 3);
    }

    // Press, release, double-click, release on a delete picture, as the platform sends a double-click: the
    // row under the pointer goes, the one that moved up into its place stays.
    void doubleClickOnADeletePictureRemovesOneEntry() {
        QVERIFY(f_->showActive());
        for (const char* code : {"abc", "def", "ghi"}) {
            addEntry(QString::fromLatin1(code), 0);
        }
        GridControl& grid = *WindowControl<GridControl>(*f_->window, "grdWatchList");
        const QPoint picture = grid.visualRect(grid.model()->index(0, 0)).center();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, picture);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, picture);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, picture);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, picture);
        QCOMPARE(codes(), (QStringList{"DEF", "GHI"}));
    }

    // Delete on any cell removes its row; the focus stays at the row's place, so a second Delete removes
    // the entry that moved up, and Space or Enter remove nothing.
    void theDeleteKeyRemovesTheCurrentRow() {
        QVERIFY(f_->showActive());
        for (const char* code : {"abc", "def", "ghi", "jkl"}) {
            addEntry(QString::fromLatin1(code), 0);
        }
        GridControl& grid = *WindowControl<GridControl>(*f_->window, "grdWatchList");
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(1, 5));
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(&grid, key);
        }
        QCOMPARE(codes(), (QStringList{"ABC", "DEF", "GHI", "JKL"}));

        QTest::keyClick(&grid, Qt::Key_Delete);
        QCOMPARE(codes(), (QStringList{"ABC", "GHI", "JKL"}));
        QCOMPARE(grid.currentIndex().row(), 1);
        QCOMPARE(grid.currentIndex().column(), 5);
        QTest::keyClick(&grid, Qt::Key_Delete);
        QCOMPARE(codes(), (QStringList{"ABC", "JKL"}));
        QTest::keyClick(&grid, Qt::Key_Delete);
        QCOMPARE(codes(), (QStringList{"ABC"}));
        QCOMPARE(grid.currentIndex().row(), 0);
    }

    void enterInTheCodeBoxPressesQuoteIt() {
        QVERIFY(f_->showActive());
        WindowControl<QComboBox>(*f_->window, "cmbExchange")->setCurrentIndex(7);
        WindowControl<QLineEdit>(*f_->window, "txtCode")->setFocus();
        QTest::keyClicks(WindowControl<QLineEdit>(*f_->window, "txtCode"), QStringLiteral("abc"));
        QTest::keyClick(WindowControl<QLineEdit>(*f_->window, "txtCode"), Qt::Key_Return);
        QCOMPARE(codes(), QStringList{"ABC.AX"});
        QCOMPARE(WindowControl<QLineEdit>(*f_->window, "txtCode")->text(), QString());

        // With nothing typed, Enter tells the user, as the button does.
        QTest::keyClick(WindowControl<QLineEdit>(*f_->window, "txtCode"), Qt::Key_Enter);
        QCOMPARE(f_->messages.size(), 1);
        QCOMPARE(f_->messages[0].first, "Please enter a code to add to the watchlist.");
    }

    // The window's own timer, its minute made short, runs the refresh at every count of the interval and
    // starts counting again after it.
    void theTimerRunsTheRefresh() {
        addEntry(QStringLiteral("abc"), 0);
        GridControl& grid = *WindowControl<GridControl>(*f_->window, "grdWatchList");
        grid.SetCell(GridControl::CellValue, 1, 2, QString());
        server_->resetStats();
        WindowControl<QTimer>(*f_->window, "tmrUpdate")->setInterval(20);
        WindowControl<QLineEdit>(*f_->window, "txtTime")->setText(QStringLiteral("2"));
        QTRY_VERIFY_WITH_TIMEOUT(server_->stats().value("gets") >= 2, 60000);
        QVERIFY(WindowControl<QTimer>(*f_->window, "tmrUpdate")->isActive());
        QVERIFY(!grid.TextMatrix(1, 2).isEmpty());
        WindowControl<QLineEdit>(*f_->window, "txtTime")->setText(QStringLiteral("0"));
        QVERIFY(!WindowControl<QTimer>(*f_->window, "tmrUpdate")->isActive());
    }

    void listAndIntervalSurviveARestart() {
        addEntry(QStringLiteral("abc"), 7);
        addEntry(QStringLiteral("xyz"), 36);
        addEntry(QStringLiteral("abc"), 0);
        WindowControl<QLineEdit>(*f_->window, "txtTime")->setText(QStringLiteral("5"));
        restart();
        GridControl& grid = *WindowControl<GridControl>(*f_->window, "grdWatchList");
        QCOMPARE(grid.Rows(), 4);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("ABC.AX"));
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("XYZ.As"));
        QCOMPARE(grid.TextMatrix(3, 1), QStringLiteral("ABC"));
        for (int row = 1; row < grid.Rows(); ++row) {
            QVERIFY(!grid.Cell(GridControl::CellPicture, row, 0).value<QPixmap>().isNull());
        }
        QCOMPARE(WindowControl<QLineEdit>(*f_->window, "txtTime")->text(), QStringLiteral("5"));
    }

    void intervalIsSavedAsTheNumberItStartsWith_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("7x") << "7x"
                            << "7";
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("2.50") << "2.50"
                              << "2.5";
        QTest::newRow("1:30") << "1:30"
                              << "1";
    }
    void intervalIsSavedAsTheNumberItStartsWith() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QLocale::setDefault(QLocale::c());
        WindowControl<QLineEdit>(*f_->window, "txtTime")->setText(typed);
        f_->window->close();
        QCOMPARE(ReadInterval(), saved);
    }

    // A list file that cannot be read does not stop the start: the list starts empty and the interval is
    // back.
    void unreadableListStartsEmpty() {
        f_->window->close();
        f_->window.reset();
        WriteInterval(QStringLiteral("3"));
        QFile file(f_->listFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a watch list");
        file.close();
        f_->create();
        QCOMPARE(WindowControl<GridControl>(*f_->window, "grdWatchList")->Rows(), 1);
        QCOMPARE(WindowControl<QLineEdit>(*f_->window, "txtTime")->text(), QStringLiteral("3"));
        QCOMPARE(WindowControl<QComboBox>(*f_->window, "cmbExchange")->count(), 50);
    }

    // A usual place that cannot take the list, even for root: its folder is a plain file. The list goes to
    // the data folder, the interval is still saved, the user is told where and why, and the next start loads
    // that newer list.
    void aFailedSaveKeepsTheListInTheDataFolder() {
        const QString blocked = f_->folder.filePath(QStringLiteral("not-a-folder"));
        QFile notAFolder(blocked);
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        const WatchListPlaces places{blocked + QStringLiteral("/watchlist.tvw"), f_->dataListFile()};
        f_->window.reset();
        f_->create(places);
        addEntry(QStringLiteral("abc"), 0);
        WindowControl<QLineEdit>(*f_->window, "txtTime")->setText(QStringLiteral("9"));
        f_->window->close();

        QCOMPARE(ReadInterval(), QStringLiteral("9"));
        QCOMPARE(modmain::frmWatchList, nullptr);
        QCOMPARE(f_->messages.size(), 1);
        const QString message = f_->messages[0].first;
        QVERIFY2(message.contains(f_->dataListFile()), qPrintable(message));
        QVERIFY2(message.contains(places.file() + QStringLiteral(": ")), qPrintable(message));
        QCOMPARE(f_->messages[0].second, MessageIcon::Warning);

        f_->window.reset();
        f_->create(places);
        QCOMPARE(codes(), QStringList{"ABC"});
    }

    // Settings that cannot be written, even by root: the settings file is a folder. Closing still saves the
    // list, gives up on the interval without a word to the user, and the list log says where and why.
    void anUnstorableIntervalIsNotedInTheListLog() {
        const QString settingsFile = QSettings(UserSettings::Organization()).fileName();
        QVERIFY(QFile::remove(settingsFile));
        QVERIFY(QDir().mkpath(settingsFile));
        QLoggingCategory::setFilterRules(QStringLiteral("pellory.list=true"));
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression(QStringLiteral("^unloading the window failed: could not store the "
                                                         "update interval in %1: .+")
                                              .arg(QRegularExpression::escape(settingsFile))));
        addEntry(QStringLiteral("abc"), 0);
        f_->window->close();
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(QDir(settingsFile).removeRecursively());
        QVERIFY(f_->messages.isEmpty());
        restart();
        QCOMPARE(codes(), QStringList{"ABC"});
    }

    // Lists in both places: the newer is loaded, the saving goes to the usual place, and neither is deleted.
    void theNewerOfTwoListsIsLoaded_data() {
        QTest::addColumn<bool>("usualIsNewer");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("the data folder's is newer") << false << QStringList{"SPARE"};
        QTest::newRow("the usual one is newer") << true << QStringList{"USUAL"};
    }
    void theNewerOfTwoListsIsLoaded() {
        QFETCH(bool, usualIsNewer);
        QFETCH(QStringList, loaded);
        f_->window->close();
        f_->window.reset();
        writeList(f_->listFile(), {"USUAL"});
        writeList(f_->dataListFile(), {"SPARE"});
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
        setModified(usualIsNewer ? f_->dataListFile() : f_->listFile(), earlier);

        f_->create();
        QCOMPARE(codes(), loaded);
        restart();
        QCOMPARE(codes(), loaded);
        QVERIFY(QFile::exists(f_->dataListFile()));
        QVERIFY(QFile::exists(f_->listFile()));
    }

    // A saved interval reads back as the same number, in any locale, and the box shows it as it is stored;
    // a comma written by an earlier version reads as a decimal point.
    void theStoredIntervalUsesADecimalPoint_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal point") << "2.5"
                                       << "2.5";
        QTest::newRow("earlier version's comma") << "2,5"
                                                 << "2.5";
        QTest::newRow("whole") << "5"
                               << "5";
    }
    void theStoredIntervalUsesADecimalPoint() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        f_->window->close();
        f_->window.reset();
        WriteInterval(stored);
        f_->create();
        QCOMPARE(WindowControl<QLineEdit>(*f_->window, "txtTime")->text(), shown);
        QCOMPARE(
            WindowControl<QLabel>(*f_->window, "lblNextUpdate")->text(),
            QStringLiteral("Next update scheduled for %1 minutes").arg(QString(shown).replace(u'.', u',')));
        restart();
        QCOMPARE(ReadInterval(), shown);
        QCOMPARE(WindowControl<QLineEdit>(*f_->window, "txtTime")->text(), shown);
    }
};

PELLORY_TEST_MAIN(test_handlers, TestHandlers, QApplication)
#include "test_handlers.moc"
