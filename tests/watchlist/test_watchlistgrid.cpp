#include "core/GridAlignment.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/ExchangeCatalogue.h"
#include "watchlist/GridControl.h"
#include "watchlist/WatchListGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Message = std::pair<QString, MessageIcon>;

// Compared as whole texts with what AddEntry reports, so a change of wording there needs the same
// change here.
const QString EnterCode = QStringLiteral("Please enter a code to add to the watchlist.");
const QString SelectExchange = QStringLiteral("Please select a exchange for this code.");

// The part of the window the add and the removal work on, with the message box and the refresh recorded.
struct Form {
    Form() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&txtCode);
        layout->addWidget(&cmbExchange);
        layout->addWidget(&grid);
        SetUpWatchListGrid(grid);
        catalogue.Fill(cmbExchange);
        deletePicture.fill(Qt::black);
        QObject::connect(&grid, &GridControl::Click, &grid, [this] { RemoveEntry(grid); });
    }
    void add(const QString& code, int exchange) {
        txtCode.setText(code);
        cmbExchange.setCurrentIndex(exchange);
        AddEntry(
            txtCode, cmbExchange, grid, catalogue, deletePicture,
            [this](const QString& text, MessageIcon icon) {
                messages.append({text, icon});
            },
            [this] { refreshedRows.append(grid.Rows()); });
    }
    QStringList codes() const {
        QStringList all;
        for (int row = 1; row < grid.Rows(); ++row) {
            all << grid.TextMatrix(row, 1);
        }
        return all;
    }

    // Must stay the first of the widgets. The layout makes the others children of this window, and
    // members are destroyed in reverse order, so they leave it before it goes. Declared later, the
    // window would be destroyed first and would delete children that were not allocated with new.
    QWidget window;
    QLineEdit txtCode;
    QComboBox cmbExchange;
    GridControl grid;
    ExchangeCatalogue catalogue;
    QPixmap deletePicture{19, 19};
    QList<Message> messages;
    QList<int> refreshedRows; // the row count each refresh saw
};

} // namespace

class TestWatchListGrid : public QObject {
    Q_OBJECT
private slots:
    // The default locale is shared by the whole process; fixing it keeps number texts such as
    // 1,234.5 the same on every machine.
    void init() { QLocale::setDefault(QLocale::c()); }

    void theGridHasTheDesignedLayout() {
        Form form;
        const GridControl& grid = form.grid;
        QCOMPARE(grid.Cols(), 10);
        QCOMPARE(grid.Rows(), 1);
        const QStringList headers = {"",     "Code", "Last", "Change", "% Move",
                                     "Open", "High", "Low",  "Close",  "Volume"};
        // In pixels, 666 in all: 19 for the picture column, eight times 68, and 103 for the
        // volume.
        const int widths[] = {19, 68, 68, 68, 68, 68, 68, 68, 68, 103};
        for (int column = 0; column < 10; ++column) {
            QCOMPARE(grid.TextMatrix(0, column), headers[column]);
            QCOMPARE(grid.columnWidth(column), widths[column]);
            // The role hands the alignment over as an int, so it is cast back before comparing.
            // Only the picture column is left-aligned.
            const auto alignment =
                grid.model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
            QCOMPARE(Qt::Alignment(alignment),
                     column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        }
        QCOMPARE(grid.font().family(), "Arial");
        // Read as a fraction, since pointSize() returns a whole number and could not show the
        // quarter.
        QCOMPARE(grid.font().pointSizeF(), 8.25);
        QCOMPARE(grid.font().weight(), QFont::Normal);
    }

    void pricesAreFormattedAndTheMoveIsPlainText() {
        Form form;
        form.grid.AddItem("\tABC");
        for (int column = 2; column < 10; ++column) {
            form.grid.SetCell(GridControl::CellValue, 1, column, 1234.5);
        }
        form.grid.SetCell(GridControl::CellValue, 1, 4, "5.263 %");
        QCOMPARE(form.grid.TextMatrix(1, 2), "1,234.5");
        QCOMPARE(form.grid.TextMatrix(1, 9), "1,234.5");
        QCOMPARE(form.grid.TextMatrix(1, 4), "5.263 %");
    }

    // With prices that trade in more decimals than two, each price shows as many as it needs, up to eight;
    // the volume and every value from elsewhere keep the column's format.
    void priceDecimals_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("volume");
        const int column = int(PriceDecimals::Column);
        const int asNeeded = int(PriceDecimals::AsNeeded);
        QTest::newRow("currency pair, column format") << column << 1.0436 << "1.04"
                                                      << "1.04";
        QTest::newRow("small change, column format") << column << -0.0012 << "0.0"
                                                     << "0.0";
        QTest::newRow("currency pair, as needed") << asNeeded << 1.0436 << "1.0436"
                                                  << "1.04";
        QTest::newRow("yield index, as needed") << asNeeded << 4.275 << "4.275"
                                                << "4.28";
        QTest::newRow("penny share, as needed") << asNeeded << 0.0345 << "0.0345"
                                                << "0.03";
        QTest::newRow("small change, as needed") << asNeeded << -0.0012 << "-0.0012"
                                                 << "0.0";
        QTest::newRow("two decimals stay two") << asNeeded << 1234.5 << "1,234.5"
                                               << "1,234.5";
        QTest::newRow("float noise is no decimal") << asNeeded << 0.30000000000000004 << "0.3"
                                                   << "0.3";
        QTest::newRow("a coin in eight decimals") << asNeeded << 0.00001234 << "0.00001234"
                                                  << "0.0";
        QTest::newRow("nine decimals round to eight") << asNeeded << 1.234567891 << "1.23456789"
                                                      << "1.23";
    }
    void priceDecimals() {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(QString, price);
        QFETCH(QString, volume);
        Form form;
        SetUpWatchListGrid(form.grid, PriceDecimals(decimals));
        form.grid.AddItem("\tABC");
        for (int column = 2; column < 10; ++column) {
            if (column != 4) {
                form.grid.SetCell(GridControl::CellValue, 1, column, value);
            }
        }
        for (const int column : {2, 3, 5, 6, 7, 8}) {
            QCOMPARE(form.grid.TextMatrix(1, column), price);
        }
        QCOMPARE(form.grid.TextMatrix(1, 9), volume);
        // What a screen reader reads is what the eye sees.
        QCOMPARE(form.grid.model()->index(0, 2).data(Qt::AccessibleTextRole).toString(), price);
    }

    void aMissingInputIsReportedAndNothingIsAdded_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("exchange");
        QTest::addColumn<QString>("message");
        // With both inputs missing only the code is asked for, so the code is checked before the
        // exchange and one message is given at a time.
        QTest::newRow("no code, no exchange") << "" << -1 << EnterCode;
        QTest::newRow("no code") << "" << 7 << EnterCode;
        QTest::newRow("no exchange") << "abc" << -1 << SelectExchange;
    }
    void aMissingInputIsReportedAndNothingIsAdded() {
        QFETCH(QString, code);
        QFETCH(int, exchange);
        QFETCH(QString, message);
        Form form;
        form.add(code, exchange);
        QCOMPARE(form.messages, QList<Message>({{message, MessageIcon::Information}}));
        QCOMPARE(form.grid.Rows(), 1);
        QVERIFY(form.refreshedRows.isEmpty());
        // Both inputs stay as they were, so the user need only supply the missing one.
        QCOMPARE(form.txtCode.text(), code);
        QCOMPARE(form.cmbExchange.currentIndex(), exchange);
    }

    void anAddAppendsTheQualifiedCodeAndRefreshes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("exchange");
        QTest::addColumn<QString>("code");
        QTest::newRow("first exchange, no suffix") << "abc" << 0 << "ABC";
        QTest::newRow("NYSE") << "ibm" << 2 << "IBM";
        QTest::newRow("Australian") << "bhp" << 7 << "BHP.AX";
        QTest::newRow("Amsterdam suffix as stored") << "abc" << 36 << "ABC.As";
        QTest::newRow("one-letter suffix") << "ry" << 10 << ".V";
        QTest::newRow("three-letter suffix") << "tw" << 46 << ".TWO";
        QTest::newRow("blanks only") << "   " << 0 << "   ";
        QTest::newRow("tab and line breaks become blanks") << "a\tb\r\nc" << 0 << "A B  C";
        QTest::newRow("non-ASCII") << QString::fromUtf8("\xc3\xa5rhus") << 13
                                   << QString::fromUtf8("\xc3\x85RHUS.CO");
        QTest::newRow("a thousand characters") << QString(1000, u'q') << 49 << QString(1000, u'Q') + ".L";
    }
    void anAddAppendsTheQualifiedCodeAndRefreshes() {
        QFETCH(QString, typed);
        QFETCH(int, exchange);
        QFETCH(QString, code);
        if (code.startsWith(u'.')) {
            code.prepend(typed.toUpper());
        }
        Form form;
        form.add(typed, exchange);
        QVERIFY(form.messages.isEmpty());
        QCOMPARE(form.grid.Rows(), 2);
        QCOMPARE(form.grid.TextMatrix(1, 1), code);
        QVERIFY(!form.grid.Value(1, 0).isValid());
        QCOMPARE(form.grid.Cell(GridControl::CellPicture, 1, 0).value<QPixmap>().cacheKey(),
                 form.deletePicture.cacheKey());
        QCOMPARE(form.grid.Cell(GridControl::CellPictureAlignment, 1, 0).toInt(), int(GridAlignCentreCentre));
        QCOMPARE(form.grid.model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), "Delete");
        QCOMPARE(form.txtCode.text(), "");
        QCOMPARE(form.cmbExchange.currentIndex(), -1);
        QCOMPARE(form.refreshedRows, QList<int>({2}));
    }

    // Duplicates are allowed, and each add brings its own refresh: the first sees two rows, the
    // second three.
    void theSameCodeTwiceGivesTwoRowsEachRefreshed() {
        Form form;
        form.add("bhp", 7);
        form.add("bhp", 7);
        QCOMPARE(form.codes(), QStringList({"BHP.AX", "BHP.AX"}));
        QCOMPARE(form.refreshedRows, QList<int>({2, 3}));
    }

    void aFullListTakesNoFurtherEntry() {
        Form form;
        // The limit includes the header row, so the list is now full with MaxRows - 1 entries.
        form.grid.SetRows(GridControl::MaxRows);
        form.add("abc", 7);
        QCOMPARE(form.grid.Rows(), GridControl::MaxRows);
        // The add is dropped silently: no message and no refresh, and the inputs are kept, unlike
        // after an add that worked.
        QVERIFY(form.messages.isEmpty());
        QVERIFY(form.refreshedRows.isEmpty());
        QCOMPARE(form.txtCode.text(), "abc");
        QCOMPARE(form.cmbExchange.currentIndex(), 7);
    }

    void aClickOnTheDeletePictureRemovesThatRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("row 3, delete column") << 3 << 0 << QStringList{"A", "B", "D", "E"};
        QTest::newRow("first row") << 1 << 0 << QStringList{"B", "C", "D", "E"};
        QTest::newRow("last row") << 5 << 0 << QStringList{"A", "B", "C", "D"};
        QTest::newRow("code column") << 3 << 1 << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("price column") << 2 << 5 << QStringList{"A", "B", "C", "D", "E"};
    }
    void aClickOnTheDeletePictureRemovesThatRow() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QStringList, left);
        Form form;
        for (const char* code : {"a", "b", "c", "d", "e"}) {
            form.add(code, 0);
        }
        form.window.resize(800, 400);
        form.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        const QRect cell = form.grid.visualRect(form.grid.model()->index(row - 1, column));
        QTest::mouseClick(form.grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(form.codes(), left);
    }

    void withoutAnActedOnCellNothingIsRemoved() {
        Form form;
        form.add("a", 0);
        // Row() is -1 until the user has acted on a cell. RemoveEntry must take that as nothing to
        // do and not as a row index.
        QCOMPARE(form.grid.Row(), -1);
        RemoveEntry(form.grid);
        QCOMPARE(form.codes(), QStringList({"A"}));
    }

    void everyRowGetsTheDeletePicture() {
        Form form;
        // Added straight to the grid and not through AddEntry, so these rows have no picture until
        // PutDeletePictures runs over the list.
        form.grid.AddItem("\tA");
        form.grid.AddItem("\tB");
        PutDeletePictures(form.grid, form.deletePicture);
        for (int row = 1; row <= 2; ++row) {
            QCOMPARE(form.grid.Cell(GridControl::CellPicture, row, 0).value<QPixmap>().cacheKey(),
                     form.deletePicture.cacheKey());
            QCOMPARE(form.grid.Cell(GridControl::CellPictureAlignment, row, 0).toInt(),
                     int(GridAlignCentreCentre));
        }
        // The header row is left out, since it is no entry that could be removed.
        QVERIFY(form.grid.Cell(GridControl::CellPicture, 0, 0).value<QPixmap>().isNull());
    }

    // The pictures are named before any cell shows one. The description follows from which of the
    // two pixmaps a cell holds, so someone who cannot see the arrow still learns the direction.
    void theArrowsAreNamed() {
        Form form;
        QPixmap up(9, 9);
        QPixmap down(9, 9);
        up.fill(Qt::green);
        down.fill(Qt::red);
        NameArrowPictures(form.grid, up, down);
        form.grid.SetRows(3);
        form.grid.SetCell(GridControl::CellPicture, 1, 3, up);
        form.grid.SetCell(GridControl::CellPicture, 2, 3, down);
        const auto description = [&](int row) {
            return form.grid.model()->index(row - 1, 3).data(Qt::AccessibleDescriptionRole).toString();
        };
        QCOMPARE(description(1), "up");
        QCOMPARE(description(2), "down");
    }
};

PELLORY_TEST_MAIN(test_watchlistgrid, TestWatchListGrid, QApplication)
#include "test_watchlistgrid.moc"
