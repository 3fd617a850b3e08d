#include "GridControl.h"
#include "IntervalSetting.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

// What the window's load, unload, "Quote It" and grid click do with the list, the interval and the user.
class TestHandlers : public QObject {
    Q_OBJECT
    QTemporaryDir settingsFolder_;
    std::unique_ptr<WindowFixture> f_;

    // Adds an entry the way the user does: type, pick, press "Quote It".
    void addEntry(const QString& code, int exchange) {
        f_->window->txtCode->setText(code);
        f_->window->cmbExchange->setCurrentIndex(exchange);
        QTest::mouseClick(f_->window->cmbGetQuote, Qt::LeftButton);
    }

    // Closes the window and opens a new one on the same list file, as a restart of the program does.
    void restart() {
        f_->window->close();
        f_->window.reset();
        f_->create();
    }

private slots:
    void initTestCase() {
        QVERIFY(settingsFolder_.isValid());
        WindowFixture::UseTemporarySettings(settingsFolder_);
    }
    void init() {
        WriteInterval(QStringLiteral("0"));
        f_ = std::make_unique<WindowFixture>();
        QVERIFY(f_->folder.isValid());
        f_->create();
    }
    void cleanup() {
        f_.reset();
        modmain::frmWatchList = nullptr;
    }

    void firstStartHasAnEmptyListAndNoInterval() {
        QCOMPARE(f_->window->grdWatchList->Rows(), 1);
        QCOMPARE(f_->window->txtTime->text(), QStringLiteral("0"));
    }

    void quoteItAddsTheQualifiedCode() {
        addEntry(QStringLiteral("abc"), 7);
        GridControl& grid = *f_->window->grdWatchList;
        QCOMPARE(grid.Rows(), 2);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("ABC.AX"));
        QVERIFY(!grid.Cell(GridControl::CellPicture, 1, 0).value<QPixmap>().isNull());
        QCOMPARE(f_->window->txtCode->text(), QString());
        QCOMPARE(f_->window->cmbExchange->currentIndex(), -1);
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
        QCOMPARE(f_->window->grdWatchList->Rows(), 1);
    }

    void clickOnADeletePictureRemovesItsRow() {
        QVERIFY(f_->showActive());
        addEntry(QStringLiteral("abc"), 0);
        addEntry(QStringLiteral("def"), 0);
        addEntry(QStringLiteral("ghi"), 0);
        GridControl& grid = *f_->window->grdWatchList;
        const QModelIndex secondEntry = grid.model()->index(1, 0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(secondEntry).center());
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("ABC"));
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("GHI"));

        const QModelIndex codeCell = grid.model()->index(0, 1);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(codeCell).center());
        QCOMPARE(grid.Rows(), 3);
    }

    void listAndIntervalSurviveARestart() {
        addEntry(QStringLiteral("abc"), 7);
        addEntry(QStringLiteral("xyz"), 36);
        addEntry(QStringLiteral("abc"), 0);
        f_->window->txtTime->setText(QStringLiteral("5"));
        restart();
        GridControl& grid = *f_->window->grdWatchList;
        QCOMPARE(grid.Rows(), 4);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("ABC.AX"));
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("XYZ.As"));
        QCOMPARE(grid.TextMatrix(3, 1), QStringLiteral("ABC"));
        for (int row = 1; row < grid.Rows(); ++row)
            QVERIFY(!grid.Cell(GridControl::CellPicture, row, 0).value<QPixmap>().isNull());
        QCOMPARE(f_->window->txtTime->text(), QStringLiteral("5"));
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
        f_->window->txtTime->setText(typed);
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
        QCOMPARE(f_->window->grdWatchList->Rows(), 1);
        QCOMPARE(f_->window->txtTime->text(), QStringLiteral("3"));
        QCOMPARE(f_->window->cmbExchange->count(), 50);
    }

    // When the list cannot be saved the window still closes, and the reference stays as the failed step left
    // it.
    void failedSaveStillCloses() {
        const QString blocked = f_->folder.filePath(QStringLiteral("not-a-folder"));
        QFile notAFolder(blocked);
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        f_->window.reset();
        f_->window = std::make_unique<frmWatchList>(blocked + QStringLiteral("/watchlist.tvw"));
        modmain::frmWatchList = f_->window.get();
        f_->window->MsgBox = [](const QString&, MessageIcon) {};
        QVERIFY(f_->showActive());
        f_->window->txtTime->setText(QStringLiteral("9"));
        f_->window->close();
        QVERIFY(!f_->window->isVisible());
        QCOMPARE(ReadInterval(), QStringLiteral("0"));
        QCOMPARE(modmain::frmWatchList, f_->window.get());
    }
};

QTEST_MAIN(TestHandlers)
#include "test_handlers.moc"
