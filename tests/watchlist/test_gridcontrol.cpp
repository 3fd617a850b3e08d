#include "common/Colours.h"
#include "common/Errors.h"
#include "core/GridAlignment.h"
#include "tests/support/TestRegistry.h"
#include "tests/watchlist/GridSupport.h"
#include "watchlist/GridControl.h"

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// Three columns: a plain one, a priced one and one without a format; two data rows.
void layOut(GridControl& grid) {
    // The columns must exist before they are laid out, as SetColumnLayout throws InvalidIndexError
    // for a column past the last.
    grid.SetColumnCount(3);
    // The fourth argument is the alignment: 9 puts text left and numbers right, 4 centres both, as
    // generalAlignmentPutsTextLeftAndNumbersRight checks.
    grid.SetColumnLayout(0, "Name", 900, 9, "");
    grid.SetColumnLayout(1, "Price", 1200, 9, "#,##0.0#");
    grid.SetColumnLayout(2, "Note", 900, 4, "");
    // AddItem stores text, so the price cells hold the strings "1" and "2" until a test writes a
    // number.
    grid.AddItem("first\t1\tone");
    grid.AddItem("second\t2\ttwo");
}

} // namespace

class TestGridControl : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so the German case of the
    // number format test cannot leak its locale into the next one.
    void init() { QLocale::setDefault(QLocale::c()); }

    void rowZeroIsTheColumnHeader() {
        GridControl grid;
        layOut(grid);
        // The grid counts its header and the model does not: two data rows make 3 here and 2
        // below.
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.model()->rowCount(), 2);
        QVERIFY(grid.verticalHeader()->isHidden());
        QCOMPARE(grid.TextMatrix(0, 1), "Price");
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), "Price");
        QCOMPARE(grid.TextMatrix(2, 0), "second");
        QCOMPARE(grid.model()->index(1, 0).data().toString(), "second");
        // The layout gave this column a width of 1200, so 15 of its units make one pixel.
        QCOMPARE(grid.columnWidth(1), 80);
    }

    void addItemSplitsAtTabsFromColumnZero_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("leading tab leaves column 0 empty") << "\tABC" << QStringList{"", "ABC", ""};
        QTest::newRow("fewer pieces than columns") << "x" << QStringList{"x", "", ""};
        // The text splits into a, b, c and d; d has no column and is lost without an error.
        QTest::newRow("pieces past the last column are dropped")
            << "a\tb\tc\td" << QStringList{"a", "b", "c"};
        QTest::newRow("empty text") << "" << QStringList{"", "", ""};
    }
    void addItemSplitsAtTabsFromColumnZero() {
        QFETCH(QString, text);
        QFETCH(QStringList, cells);
        GridControl grid;
        layOut(grid);
        grid.AddItem(text);
        // The layout filled grid rows 1 and 2, so the added row is row 3 and the count becomes 4.
        QCOMPARE(grid.Rows(), 4);
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(grid.TextMatrix(3, column), cells[column]);
            // An empty piece is stored as no value at all, not as an empty string.
            QCOMPARE(grid.Value(3, column).isValid(), !cells[column].isEmpty());
        }
    }

    void setRowsKeepsTheHeaderAndAppendsEmptyRows() {
        GridControl grid;
        layOut(grid);
        // The count includes the header, so 1 removes every data row and 4 below brings three
        // empty ones. The old texts do not come back.
        grid.SetRows(1);
        QCOMPARE(grid.Rows(), 1);
        QCOMPARE(grid.model()->rowCount(), 0);
        QCOMPARE(grid.TextMatrix(0, 0), "Name");
        grid.SetRows(4);
        QCOMPARE(grid.model()->rowCount(), 3);
        QVERIFY(!grid.Value(3, 2).isValid());
    }

    void removeItemMovesTheRowsBelowUp() {
        GridControl grid;
        layOut(grid);
        grid.AddItem("third");
        // Takes out "second", so "third" moves from grid row 3 to 2.
        grid.RemoveItem(2);
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.TextMatrix(1, 0), "first");
        QCOMPARE(grid.TextMatrix(2, 0), "third");
    }

    void anIndexThatDoesNotExistThrowsAndChangesNothing_data() {
        QTest::addColumn<GridOperation>("operation");
        using G = GridControl;
        // The grid has rows 0 to 2 and columns 0 to 2, so 3 is the first index past either end and
        // -1 the last before it.
        QTest::newRow("read row -1") << GridOperation([](G& g) { g.Cell(G::CellValue, -1, 0); });
        QTest::newRow("read row past the end") << GridOperation([](G& g) { g.Cell(G::CellValue, 3, 0); });
        QTest::newRow("read column -1") << GridOperation([](G& g) { g.Cell(G::CellPicture, 1, -1); });
        QTest::newRow("read column past the end") << GridOperation([](G& g) { g.TextMatrix(1, 3); });
        QTest::newRow("value past the end") << GridOperation([](G& g) { g.Value(3, 0); });
        QTest::newRow("write past the end")
            << GridOperation([](G& g) { g.SetCell(G::CellValue, 3, 0, 1.0); });
        QTest::newRow("colour column past the end")
            << GridOperation([](G& g) { g.SetCell(G::CellForeColor, 1, 3, 0); });
        QTest::newRow("tooltip row past the end") << GridOperation([](G& g) { g.SetCellToolTip(3, 0, "x"); });
        QTest::newRow("tooltip column -1") << GridOperation([](G& g) { g.SetCellToolTip(1, -1, "x"); });
        // The cell itself exists, so only the unknown property can cause the exception.
        QTest::newRow("unknown property") << GridOperation([](G& g) { g.Cell(G::CellProperty(99), 1, 0); });
        // Row 0 is a valid row to read, but RemoveItem must refuse it, since the header always
        // stays.
        QTest::newRow("remove the header row") << GridOperation([](G& g) { g.RemoveItem(0); });
        QTest::newRow("remove past the end") << GridOperation([](G& g) { g.RemoveItem(3); });
        QTest::newRow("remove row -1") << GridOperation([](G& g) { g.RemoveItem(-1); });
        // The count includes the header, so 0 would take that away too; 1 is the smallest count
        // allowed.
        QTest::newRow("no rows at all") << GridOperation([](G& g) { g.SetRows(0); });
        QTest::newRow("layout past the last column")
            << GridOperation([](G& g) { g.SetColumnLayout(3, "x", 100, 9, ""); });
    }
    void anIndexThatDoesNotExistThrowsAndChangesNothing() {
        QFETCH(GridOperation, operation);
        GridControl grid;
        layOut(grid);
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError, operation(grid));
        // These checks show that the refused call left the row count and the cells as they were.
        QCOMPARE(grid.Rows(), 3);
        QCOMPARE(grid.TextMatrix(1, 0), "first");
        QCOMPARE(grid.TextMatrix(2, 2), "two");
    }

    void aValueOfTheWrongKindThrows_data() {
        // The property travels as an int, a type Qt Test can hold in a column without
        // registration, and is cast back to CellProperty in the test.
        QTest::addColumn<int>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text as picture") << int(GridControl::CellPicture) << QVariant("picture");
        QTest::newRow("text as alignment") << int(GridControl::CellPictureAlignment) << QVariant("left");
        QTest::newRow("text as colour") << int(GridControl::CellForeColor) << QVariant("green");
        // This is one more than the largest 32-bit value. Cut to 32 bits it would become 0, a
        // valid colour, so the range has to be checked before the conversion.
        QTest::newRow("colour past 32 bits") << int(GridControl::CellForeColor) << QVariant(0x1'0000'0000LL);
        QTest::newRow("picture as value") << int(GridControl::CellValue) << QVariant(square(Qt::red));
    }
    void aValueOfTheWrongKindThrows() {
        QFETCH(int, property);
        QFETCH(QVariant, value);
        GridControl grid;
        layOut(grid);
        QVERIFY_THROWS_EXCEPTION(ConversionError,
                                 grid.SetCell(GridControl::CellProperty(property), 1, 1, value));
        // The cell still holds the text that layOut gave it, so a refused value has not replaced
        // it.
        QCOMPARE(grid.Value(1, 1), QVariant("1"));
    }

    void theGridHoldsAtMost32767DataRows() {
        GridControl grid;
        layOut(grid);
        // MaxRows includes the header: 32768 rows are one header and 32767 data rows. MaxRows
        // itself is accepted and one more is not.
        QVERIFY_THROWS_EXCEPTION(OverflowError, grid.SetRows(GridControl::MaxRows + 1));
        grid.SetRows(GridControl::MaxRows);
        QCOMPARE(grid.Rows(), 32768);
        // AddItem keeps the same limit as SetRows, and checks it before it appends, as the
        // unchanged count shows.
        QVERIFY_THROWS_EXCEPTION(OverflowError, grid.AddItem("one too many"));
        QCOMPARE(grid.Rows(), 32768);
    }

    void aNumberKeepsItsValueAndShowsInItsColumnsFormat_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("shown");
        const QLocale c = QLocale::c();
        // Column 1 has the format "#,##0.0#": thousands are grouped, the first decimal always
        // shows and the second only when it is not zero. So 1234.5 gives "1,234.5" and 2.345678
        // rounds to "2.35".
        QTest::newRow("grouped, one decimal") << c << 1 << 1234.5 << "1,234.5";
        QTest::newRow("at least one decimal") << c << 1 << 12.0 << "12.0";
        QTest::newRow("zero") << c << 1 << 0.0 << "0.0";
        QTest::newRow("at most two decimals") << c << 1 << 2.345678 << "2.35";
        QTest::newRow("negative, millions") << c << 1 << -1234567.891 << "-1,234,567.89";
        // Rounded to two decimals this is zero, and the sign must go with the digits, or the cell
        // would read "-0.0".
        QTest::newRow("tiny negative is no minus zero") << c << 1 << -0.001 << "0.0";
        QTest::newRow("volume") << c << 1 << 15300000.0 << "15,300,000.0";
        // The format is written with a comma for groups and a point for decimals whatever the
        // locale; the locale decides which characters are shown for them.
        QTest::newRow("German separators")
            << QLocale(QLocale::German, QLocale::Germany) << 1 << 1234.56 << "1.234,56";
        QTest::newRow("column without a format") << c << 2 << 1234.5 << "1234.5";
    }
    void aNumberKeepsItsValueAndShowsInItsColumnsFormat() {
        QFETCH(QLocale, locale);
        QFETCH(int, column);
        QFETCH(double, number);
        QFETCH(QString, shown);
        // Set before the grid shows the number, since the text follows the default locale.
        QLocale::setDefault(locale);
        GridControl grid;
        layOut(grid);
        grid.SetCell(GridControl::CellValue, 1, column, number);
        // Rounding touches only the shown text. The value reads back whole: 2.345678 stays
        // 2.345678 though the cell shows "2.35".
        QCOMPARE(grid.Value(1, column).typeId(), QMetaType::Double);
        QCOMPARE(grid.Value(1, column).toDouble(), number);
        QCOMPARE(grid.TextMatrix(1, column), shown);
        const auto index = grid.model()->index(0, column);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
        QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), shown);
    }

    void wholeNumbersAreStoredAsNumbersAndTextStaysText() {
        GridControl grid;
        layOut(grid);
        // An int goes in and a double comes out, so code that reads a cell has one number type to
        // deal with.
        grid.SetCell(GridControl::CellValue, 1, 1, 42);
        QCOMPARE(grid.Value(1, 1), QVariant(42.0));
        // Text that looks like a number is not converted; it comes back as a string.
        grid.SetCell(GridControl::CellValue, 1, 1, QStringLiteral("12.5"));
        QCOMPARE(grid.Value(1, 1), QVariant("12.5"));
        QCOMPARE(grid.TextMatrix(1, 1), "12.5");
        // An empty string clears the cell, just as an empty piece does in AddItem.
        grid.SetCell(GridControl::CellValue, 1, 1, QString());
        QVERIFY(!grid.Value(1, 1).isValid());
    }

    void generalAlignmentPutsTextLeftAndNumbersRight() {
        GridControl grid;
        layOut(grid);
        // Puts a number below a text in the same column, so that the two checks on column 0 differ
        // by content alone. This cell is model row 1.
        grid.SetCell(GridControl::CellValue, 2, 0, 5.0);
        const auto alignment = [&](int row, int column) {
            return Qt::Alignment(grid.model()->index(row, column).data(Qt::TextAlignmentRole).toInt());
        };
        QCOMPARE(alignment(0, 0), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(alignment(1, 0), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(alignment(0, 2), Qt::AlignCenter);
        // The heading takes the alignment of its column, here the centred one.
        const auto header = grid.model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        QCOMPARE(Qt::Alignment(header), Qt::AlignCenter);
    }

    void picturesAndColoursAreKeptAndNamedForScreenReaders() {
        GridControl grid;
        layOut(grid);
        const QPixmap deletePicture = square(Qt::black);
        const QPixmap up = square(Qt::green);
        grid.SetPictureName(deletePicture, "Delete");
        grid.SetPictureName(up, "up");
        // Clears the text "first". In a cell without a value the picture's name becomes the
        // accessible text; in a cell with one, such as the 0.5 below, the value stays the text and
        // the name becomes the description.
        grid.SetCell(GridControl::CellValue, 1, 0, QVariant());
        grid.SetCell(GridControl::CellPicture, 1, 0, deletePicture);
        grid.SetCell(GridControl::CellPictureAlignment, 1, 0, GridAlignCentreCentre);
        grid.SetCell(GridControl::CellValue, 1, 1, 0.5);
        grid.SetCell(GridControl::CellPicture, 1, 1, up);
        grid.SetCell(GridControl::CellForeColor, 1, 1, ColourValue::Green);
        // This picture was never given a name, so its cell has an empty description below.
        grid.SetCell(GridControl::CellPicture, 2, 1, square(Qt::blue));

        // Copies of a QPixmap share their data and their cacheKey, so equal keys mean that the
        // cell returned the very picture it was given.
        QCOMPARE(grid.Cell(GridControl::CellPicture, 1, 0).value<QPixmap>().cacheKey(),
                 deletePicture.cacheKey());
        QCOMPARE(grid.Cell(GridControl::CellPictureAlignment, 1, 0).toInt(), int(GridAlignCentreCentre));
        QCOMPARE(grid.Cell(GridControl::CellForeColor, 1, 1).toUInt(), ColourValue::Green);
        // A cell whose colour was never set reads as the window's text colour, and a cell without
        // a picture gives a null pixmap, not an error.
        QCOMPARE(grid.Cell(GridControl::CellForeColor, 2, 1).toUInt(), ColourValue::WindowText);
        QVERIFY(grid.Cell(GridControl::CellPicture, 2, 0).value<QPixmap>().isNull());

        const auto model = grid.model();
        QCOMPARE(model->index(0, 0).data(Qt::AccessibleTextRole).toString(), "Delete");
        QCOMPARE(model->index(0, 1).data(Qt::AccessibleTextRole).toString(), "0.5");
        QCOMPARE(model->index(0, 1).data(Qt::AccessibleDescriptionRole).toString(), "up");
        QCOMPARE(model->index(1, 1).data(Qt::AccessibleDescriptionRole).toString(), "");
        // ColourValue::Green is the darker (0, 128, 0), not Qt::green, which is (0, 255, 0).
        QCOMPARE(model->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 128, 0));

        // With the picture gone, its name must go from the accessible text as well; the cell has
        // nothing left to read out.
        grid.SetCell(GridControl::CellPicture, 1, 0, QVariant());
        QCOMPARE(model->index(0, 0).data(Qt::AccessibleTextRole).toString(), "");
    }

    void aPictureIsPaintedWhereItsAlignmentCodePutsIt_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<Qt::Alignment>("where");
        QTest::newRow("left-top") << int(GridAlignLeftTop) << (Qt::AlignLeft | Qt::AlignTop);
        QTest::newRow("left-centre") << int(GridAlignLeftCentre) << (Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("centre-centre") << int(GridAlignCentreCentre) << Qt::Alignment(Qt::AlignCenter);
        QTest::newRow("right-bottom") << int(GridAlignRightBottom) << (Qt::AlignRight | Qt::AlignBottom);
        QTest::newRow("unknown code, left-centre") << 17 << (Qt::AlignLeft | Qt::AlignVCenter);
    }
    void aPictureIsPaintedWhereItsAlignmentCodePutsIt() {
        QFETCH(int, code);
        QFETCH(Qt::Alignment, where);
        GridControl grid;
        layOut(grid);
        grid.setShowGrid(false);
        grid.verticalHeader()->setDefaultSectionSize(40);
        grid.SetCell(GridControl::CellValue, 1, 1, QVariant());
        grid.SetCell(GridControl::CellPicture, 1, 1, square(Qt::red));
        grid.SetCell(GridControl::CellPictureAlignment, 1, 1, code);
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const QImage image = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(grid.model()->index(0, 1));
        const QRect expected = QStyle::alignedRect(Qt::LeftToRight, where, QSize(8, 8), cell);
        const qreal ratio = image.devicePixelRatio();
        const auto colourAt = [&](QPoint p) { return image.pixelColor((QPointF(p) * ratio).toPoint()); };
        QCOMPARE(colourAt(expected.center()), QColor(Qt::red));
        // The opposite corner of the cell stays free of it.
        const QRect opposite =
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignRight | Qt::AlignTop, QSize(8, 8), cell);
        if (!opposite.intersects(expected)) {
            QVERIFY(colourAt(opposite.center()) != QColor(Qt::red));
        }
    }

    void aClickOnACellTellsItsRowAndColumn_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("delete column of the first entry") << 1 << 0;
        QTest::newRow("last column of the second entry") << 2 << 2;
    }
    void aClickOnACellTellsItsRowAndColumn() {
        QFETCH(int, row);
        QFETCH(int, column);
        GridControl grid;
        layOut(grid);
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Until a cell has been acted on, both are -1.
        QCOMPARE(grid.Row(), -1);
        QCOMPARE(grid.Col(), -1);

        QSignalSpy clicks(&grid, &GridControl::Click);
        // Starts at -2, which differs from the -1 for no cell, so a slot that never ran could be
        // told from one that read no cell.
        int rowAtClick = -2;
        int columnAtClick = -2;
        // Reads the position inside the slot, since handlers depend on Row and Col being set
        // before Click is emitted.
        connect(&grid, &GridControl::Click, &grid, [&] {
            rowAtClick = grid.Row();
            columnAtClick = grid.Col();
        });
        // The row of the case is a grid row; the model's index is one lower, as it leaves out the
        // header.
        const QRect cell = grid.visualRect(grid.model()->index(row - 1, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(rowAtClick, row);
        QCOMPARE(columnAtClick, column);
    }

    // Delete acts on column 0 of the current row, as a click on that row's delete picture; the keys that
    // once activated a cell do nothing.
    void keysActOnTheCurrentRowsDeletePictureOnlyForDelete_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Delete in column 0") << int(Qt::Key_Delete) << 0 << 1;
        QTest::newRow("Delete in another column") << int(Qt::Key_Delete) << 2 << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 0;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 0;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << 0 << 0;
    }
    void keysActOnTheCurrentRowsDeletePictureOnlyForDelete() {
        QFETCH(int, key);
        QFETCH(int, column);
        QFETCH(int, clicks);
        GridControl grid;
        layOut(grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Model row 1 is grid row 2, the row expected below for Delete.
        grid.setCurrentIndex(grid.model()->index(1, column));
        QSignalSpy clicked(&grid, &GridControl::Click);
        QTest::keyClick(&grid, Qt::Key(key));
        QCOMPARE(clicked.count(), clicks);
        // For the other keys both stay -1: making a cell current does not count as acting on it.
        // Delete reports column 0 even when the current cell is in column 2.
        QCOMPARE(grid.Row(), clicks ? 2 : -1);
        QCOMPARE(grid.Col(), clicks ? 0 : -1);
    }

    // Press, release, double-click, release: what the platform sends for a double-click.
    void theSecondHalfOfADoubleClickDoesNothing() {
        GridControl grid;
        layOut(grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy clicked(&grid, &GridControl::Click);
        QSignalSpy doubleClicked(&grid, &GridControl::DblClick);
        const QPoint first = grid.visualRect(grid.model()->index(0, 0)).center();
        // Removes the clicked row, as the window does, so the second click lands on the row that moved up.
        connect(&grid, &GridControl::Click, &grid, [&] { grid.RemoveItem(grid.Row()); });
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, first);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, first);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(doubleClicked.count(), 0);
        // Had the second half counted as a click, the handler would have removed "second" too and
        // left only the header, a count of 1.
        QCOMPARE(grid.Rows(), 2);
        QCOMPARE(grid.TextMatrix(1, 0), "second");

        // A click after the double-click counts again.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, first);
        // The same point now lies on "second", so this click removes the last data row.
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(grid.Rows(), 1);
    }

    // A double-click whose first click left its cell in place is a double-click on that cell.
    void aDoubleClickOnACellThatStaysIsOne() {
        GridControl grid;
        layOut(grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy clicked(&grid, &GridControl::Click);
        QSignalSpy doubleClicked(&grid, &GridControl::DblClick);
        const QPoint cell = grid.visualRect(grid.model()->index(1, 1)).center();
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, cell);
        // The first press and release give the one Click. The second half arrives as DblClick and
        // must not add another Click.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(grid.Col(), 1);
    }

    void theFocusKeepsItsPlaceWhenItsRowGoes_data() {
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("focusRow"); // view row; -1 none
        // The focus stays at model row 1, which now holds "third".
        QTest::newRow("a middle row: the next moves up into its place") << 2 << 1;
        // The focus was at model row 2. Two data rows are left, so the last one is model row 1.
        QTest::newRow("the last row: the new last row") << 3 << 1;
        // The focus starts at model row 1, below the removed row, and moves up to 0 with its own
        // entry.
        QTest::newRow("another row: the focus follows its own row") << 1 << 0;
    }
    void theFocusKeepsItsPlaceWhenItsRowGoes() {
        QFETCH(int, removed);
        QFETCH(int, focusRow);
        GridControl grid;
        layOut(grid);
        grid.AddItem("third\t3\tthree");
        // For grid rows 2 and 3 the focus starts on the row to be removed, at model row removed -
        // 1. For grid row 1 it starts on the row below instead, so that its own row survives.
        grid.setCurrentIndex(grid.model()->index(removed == 1 ? 1 : removed - 1, 2));
        grid.RemoveItem(removed);
        QCOMPARE(grid.currentIndex().row(), focusRow);
        QCOMPARE(grid.currentIndex().column(), 2);
    }

    void theActedOnCellFollowsItsRowUntilTheRowIsGone() {
        GridControl grid;
        layOut(grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(1, 2)).center());
        QCOMPARE(grid.Row(), 2);
        // The removed row lies above the clicked one, so the clicked cell moves from grid row 2 to
        // 1 and keeps its column.
        grid.RemoveItem(1);
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.Col(), 2);
        // Only the header is left, so the clicked cell no longer exists and the position falls
        // back to -1 instead of pointing at another row.
        grid.SetRows(1);
        QCOMPARE(grid.Row(), -1);
        QCOMPARE(grid.Col(), -1);
    }

    // A row's values in one write: each taken as a single write takes it, the view told once; a write that
    // does not fit the row writes nothing.
    void aRowsValuesGoInAsOneChange() {
        GridControl grid;
        layOut(grid);
        const auto model = grid.model();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        grid.SetValues(2, 1, {3, QString()});
        QCOMPARE(grid.Value(2, 1), QVariant(3.0));
        QVERIFY(!grid.Value(2, 2).isValid());
        QCOMPARE(grid.TextMatrix(2, 0), "second");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(1, 1));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model->index(1, 2));

        for (const auto& [row, column] :
             {std::pair{2, 2}, std::pair{0, 0}, std::pair{3, 0}, std::pair{1, -1}}) {
            QVERIFY_THROWS_EXCEPTION(InvalidIndexError, grid.SetValues(row, column, {7, 8}));
        }
        QVERIFY_THROWS_EXCEPTION(ConversionError, grid.SetValues(1, 0, {7, QVariant::fromValue(QPixmap())}));
        QCOMPARE(grid.TextMatrix(1, 0), "first");
        QCOMPARE(grid.TextMatrix(0, 0), "Name");
        QCOMPARE(changed.size(), 1);
    }

    void aToolTipIsShownUntilEmptyTextRemovesItAndIsNotSaved() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fileName = dir.filePath("list.tvw");
        GridControl grid;
        layOut(grid);
        const auto model = grid.model();
        // Connected after layOut, so it counts only the changes made from here on. One tooltip
        // must give exactly one dataChanged, or views would miss it or repaint more than needed.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        grid.SetCellToolTip(2, 1, "old prices");
        // The leading tag makes Qt read the text as rich text, which the escapes in a note depend
        // on to be shown as characters.
        QCOMPARE(model->index(1, 1).data(Qt::ToolTipRole), QVariant("<qt>old prices"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!model->index(0, 1).data(Qt::ToolTipRole).isValid());
        QCOMPARE(grid.TextMatrix(2, 1), "2");

        grid.SaveGrid(fileName);
        GridControl loaded;
        layOut(loaded);
        loaded.LoadGrid(fileName);
        QCOMPARE(loaded.TextMatrix(2, 1), "2");
        QVERIFY(!loaded.model()->index(1, 1).data(Qt::ToolTipRole).isValid());

        // Empty text takes the tooltip away: the role gives an invalid value again, not an empty
        // string.
        grid.SetCellToolTip(2, 1, "");
        QVERIFY(!model->index(1, 1).data(Qt::ToolTipRole).isValid());
    }

    // A note is kept as it came and read out so; the tooltip shows its characters, never markup, one line a
    // note.
    void aToolTipShowsItsNotesAsTheirCharacters_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("markup") << "<b>x</b>"
                                << "<qt>&lt;b&gt;x&lt;/b&gt;";
        // The ampersand is escaped once more, so the tooltip shows the four characters of the note
        // and not a "<".
        QTest::newRow("an entity") << "&lt;"
                                   << "<qt>&amp;lt;";
        // The line break turns into a <br>, as rich text would treat a plain one as a space.
        QTest::newRow("two notes") << "a < b & c\nsecond"
                                   << "<qt>a &lt; b &amp; c<br>second";
    }
    void aToolTipShowsItsNotesAsTheirCharacters() {
        QFETCH(QString, note);
        QFETCH(QString, toolTip);
        GridControl grid;
        layOut(grid);
        grid.SetCellToolTip(2, 1, note);
        const QModelIndex cell = grid.model()->index(1, 1);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), toolTip);
        // Only the tooltip role is escaped; the description for screen readers and CellToolTip
        // give the note as it was set.
        QCOMPARE(cell.data(Qt::AccessibleDescriptionRole).toString(), note);
        QCOMPARE(grid.CellToolTip(2, 1), note);
    }

    void anEntrysQuoteMovesWithItsRowAndAStaleOneShowsItsCodeGrey() {
        GridControl grid;
        layOut(grid);
        for (const auto& [row, entry] :
             {std::pair{-1, false}, {0, false}, {1, true}, {2, true}, {3, false}}) {
            QCOMPARE(grid.HasEntry(row), entry);
        }
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError, grid.Quote(0));
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError, grid.SetQuote(3, {}));
        QVERIFY(!grid.Quote(1).lastGood && !grid.Quote(1).stale);

        const auto model = grid.model();
        const auto grey = [&](int dataRow, int column) {
            return model->index(dataRow, column).data(Qt::ForegroundRole).value<QBrush>().color() ==
                   QColor(128, 128, 128);
        };
        QuoteRecord record;
        record.Last = 2.5;
        const QDateTime at(QDate(2026, 12, 16), QTime(14, 2));
        const QDateTime traded(QDate(2026, 12, 15), QTime(16, 0), Qt::UTC);
        grid.SetQuote(2, {record, at, true, "timed out", traded});
        QVERIFY(grey(1, 1));
        QVERIFY(!grey(1, 0) && !grey(1, 2) && !grey(0, 1));
        QCOMPARE(grid.Cell(GridControl::CellForeColor, 2, 1).toUInt(), ColourValue::WindowText);

        grid.RemoveItem(1);
        const EntryQuote moved = grid.Quote(1);
        QVERIFY(moved.stale && moved.lastGood);
        QCOMPARE(moved.lastGood->Last, 2.5);
        QCOMPARE(moved.quotedAt, at);
        QCOMPARE(moved.staleReason, "timed out");
        QCOMPARE(moved.lastTrade, traded);
        QVERIFY(grey(0, 1));

        grid.SetQuote(1, {record, at, false, {}, {}});
        QVERIFY(!grey(0, 1));
    }

    void anUnreadableNumberFormatIsRefused() {
        GridControl grid;
        layOut(grid);
        // A date pattern cannot format a number. SetColumnLayout checks this itself, so a bad
        // format fails here and not later, when a number is first shown.
        QVERIFY_THROWS_EXCEPTION(ConversionError, grid.SetColumnLayout(1, "Price", 900, 9, "dd/mm/yyyy"));
        QCOMPARE(grid.TextMatrix(0, 1), "Price");
    }
};

// The grid is a widget, so the test needs a QApplication and not one of the smaller application
// classes.
PELLORY_TEST_MAIN(test_gridcontrol, TestGridControl, QApplication)
#include "test_gridcontrol.moc"
