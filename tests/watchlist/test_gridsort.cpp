#include "core/Columns.h"
#include "tests/support/TestRegistry.h"
#include "tests/watchlist/GridSupport.h"
#include "watchlist/GridControl.h"
#include "watchlist/WatchListGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// Ordering the list by a column's heading: the order becomes the list's own, each entry takes its pictures,
// colours and tooltips along, and the heading shows the order while it holds.
class TestGridSort : public QObject {
    Q_OBJECT
    std::unique_ptr<GridControl> grid_;

    // Entries B (10), a (2.5), C (empty), each with a tooltip on its code naming it.
    void fill() {
        for (const char* code : {"B", "a", "C"}) {
            grid_->AddItem(QStringLiteral("\t") + code);
            grid_->SetCellToolTip(grid_->Rows() - 1, CodeColumn, QStringLiteral("note on ") + code);
        }
        grid_->SetCell(GridControl::CellValue, 1, LastColumn, 10.0);
        grid_->SetCell(GridControl::CellValue, 2, LastColumn, 2.5);
    }
    QStringList codes() const {
        QStringList shown;
        for (int row = 1; row < grid_->Rows(); ++row) {
            shown << grid_->TextMatrix(row, CodeColumn);
        }
        return shown;
    }
    void clickHeading(int column) {
        QHeaderView* header = grid_->horizontalHeader();
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
    // What a screen reader hears for a column's heading.
    QString headingDescription(int column) const {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid_.get());
        for (int child = 0; table && child < table->childCount(); ++child) {
            QAccessibleInterface* cell = table->child(child);
            if (cell && cell->role() == QAccessible::ColumnHeader &&
                cell->text(QAccessible::Name) == grid_->TextMatrix(0, column)) {
                return cell->text(QAccessible::Description);
            }
        }
        return "no heading";
    }
    // The arrow on the heading: the column, and whether it points down; -1 when none is shown.
    QPair<int, bool> arrow() const {
        const QHeaderView* header = grid_->horizontalHeader();
        if (!header->isSortIndicatorShown()) {
            return {-1, false};
        }
        return {header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::DescendingOrder};
    }

private slots:
    void init() {
        grid_ = std::make_unique<GridControl>();
        SetUpWatchListGrid(*grid_);
        grid_->resize(671, 293);
        // Clicks need a window that is laid out and exposed. If that fails, the check returns
        // before the entries are filled in and the test does not run.
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
        fill();
    }
    void cleanup() { grid_.reset(); }

    void aHeadingSortsAscendingThenDescending() {
        clickHeading(CodeColumn);
        // The order ignores case: by character code "B" (66) would come before "a" (97).
        QCOMPARE(codes(), QStringList({"a", "B", "C"}));
        QCOMPARE(arrow(), qMakePair(int(CodeColumn), false));
        QCOMPARE(headingDescription(CodeColumn), "sorted ascending");
        clickHeading(CodeColumn);
        QCOMPARE(codes(), QStringList({"C", "B", "a"}));
        QCOMPARE(arrow(), qMakePair(int(CodeColumn), true));
        QCOMPARE(headingDescription(CodeColumn), "sorted descending");
        // Another heading starts ascending; the first loses its mark. Empty cells stay last.
        clickHeading(LastColumn);
        QCOMPARE(codes(), QStringList({"a", "B", "C"}));
        QCOMPARE(arrow(), qMakePair(int(LastColumn), false));
        QCOMPARE(headingDescription(CodeColumn), "");
        // Descending gives 10, then 2.5, then the empty cell. Simply reversing the ascending order
        // would put C first.
        clickHeading(LastColumn);
        QCOMPARE(codes(), QStringList({"B", "a", "C"}));
    }

    void eachEntryTakesItsLooksAlong() {
        const QPixmap up = square(Qt::green);
        grid_->SetCell(GridControl::CellPicture, 1, ChangeColumn, up);
        grid_->SetCell(GridControl::CellForeColor, 1, ChangeColumn, 0x008000u);
        EntryQuote stale;
        stale.stale = true;
        grid_->SetQuote(1, stale);
        grid_->SortByColumn(CodeColumn);
        QCOMPARE(codes(), QStringList({"a", "B", "C"}));
        QCOMPARE(grid_->Cell(GridControl::CellPicture, 2, ChangeColumn).value<QPixmap>().cacheKey(),
                 up.cacheKey());
        QCOMPARE(grid_->Cell(GridControl::CellForeColor, 2, ChangeColumn).toUInt(), 0x008000u);
        QVERIFY(grid_->Quote(2).stale);
        QVERIFY(!grid_->Quote(1).stale);
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(grid_->CellToolTip(row, CodeColumn), "note on " + grid_->TextMatrix(row, CodeColumn));
        }
    }

    // The cell the user acted on and the current cell stay on their entry.
    void theCellsInUseFollowTheirEntry() {
        // Model row 0 is grid row 1, entry B. Nothing in this test connects the click to a
        // removal, so clicking the delete column only makes it the cell acted on.
        const QModelIndex onB = grid_->model()->index(0, DeleteColumn);
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, grid_->visualRect(onB).center());
        QCOMPARE(grid_->Row(), 1);
        grid_->SortByColumn(CodeColumn);
        // B is now second: grid row 2, and row 1 for the model's current index. The column does
        // not change.
        QCOMPARE(grid_->Row(), 2);
        QCOMPARE(grid_->Col(), int(DeleteColumn));
        QCOMPARE(grid_->currentIndex().row(), 1);
    }

    // Tried twice: on an unsorted list, where no mark may appear, and on a sorted one, where the
    // present order and mark must survive the click.
    void thePictureHeadingDoesNothing() {
        clickHeading(DeleteColumn);
        QCOMPARE(codes(), QStringList({"B", "a", "C"}));
        QCOMPARE(arrow().first, -1);
        grid_->SortByColumn(CodeColumn);
        clickHeading(DeleteColumn);
        QCOMPARE(arrow(), qMakePair(int(CodeColumn), false));
    }

    // A refresh addresses rows by index: while one runs the headings do nothing, and the mark stays.
    void noSortWhileARefreshRuns() {
        // Gives a, B, C ascending before the hold begins, so there is an order and a mark that
        // could be lost.
        grid_->SortByColumn(LastColumn);
        {
            const GridControl::RefreshHold hold(grid_.get());
            QVERIFY(!grid_->CanSort());
            clickHeading(CodeColumn);
            // A second sort on the same column would turn the order to B, a, C, so the unchanged
            // codes show that this call was ignored and not merely repeated.
            grid_->SortByColumn(LastColumn);
            QCOMPARE(codes(), QStringList({"a", "B", "C"}));
            QCOMPARE(arrow(), qMakePair(int(LastColumn), false));
        }
        QVERIFY(grid_->CanSort());
        // Sorting by code gives the same a, B, C as sorting by last price, so only the arrow's
        // move to CodeColumn proves that sorting works again once the hold has ended.
        clickHeading(CodeColumn);
        QCOMPARE(codes(), QStringList({"a", "B", "C"}));
        QCOMPARE(arrow(), qMakePair(int(CodeColumn), false));
        // A hold that outlives its grid is harmless.
        auto* gone = new GridControl;
        // Declared so that it is destroyed at the end of the function, after the grid is deleted;
        // its destructor must cope with the grid being gone.
        const GridControl::RefreshHold late(gone);
        delete gone;
    }

    // The mark clears once the order may no longer hold, and only then.
    void theMarkClearsWhenTheOrderMayBreak_data() {
        // Each operation acts on the list sorted ascending by LastColumn: a (2.5) in row 1, B (10)
        // in row 2, C (empty) in row 3. The flag tells whether the mark must be gone afterwards.
        // For example, 11.0 in row 1 puts it above the 10 in row 2, whereas removing row 1 leaves
        // B and C in order.
        QTest::addColumn<GridOperation>("operation");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("an entry added") << GridOperation([](GridControl& g) { g.AddItem("\tD"); }) << true;
        // There are four rows with the header, so six adds two empty ones.
        QTest::newRow("rows appended") << GridOperation([](GridControl& g) { g.SetRows(6); }) << true;
        QTest::newRow("a new value in the column")
            << GridOperation([](GridControl& g) { g.SetCell(GridControl::CellValue, 1, LastColumn, 11.0); })
            << true;
        QTest::newRow("the same value again")
            << GridOperation([](GridControl& g) { g.SetCell(GridControl::CellValue, 1, LastColumn, 2.5); })
            << false;
        QTest::newRow("a value in another column")
            << GridOperation([](GridControl& g) { g.SetCell(GridControl::CellValue, 1, VolumeColumn, 5.0); })
            << false;
        QTest::newRow("an entry removed") << GridOperation([](GridControl& g) { g.RemoveItem(1); }) << false;
        QTest::newRow("a quote marked stale") << GridOperation([](GridControl& g) {
            g.SetQuote(1, EntryQuote{{}, {}, true, "gone", {}});
        }) << false;
        // Two rows means the header and the first entry, which cannot be out of order.
        QTest::newRow("the rows cut") << GridOperation([](GridControl& g) { g.SetRows(2); }) << false;
    }
    void theMarkClearsWhenTheOrderMayBreak() {
        QFETCH(GridOperation, operation);
        QFETCH(bool, cleared);
        grid_->SortByColumn(LastColumn);
        operation(*grid_);
        QCOMPARE(grid_->SortColumn(), cleared ? -1 : int(LastColumn));
        QCOMPARE(arrow().first, cleared ? -1 : int(LastColumn));
        // After a cleared mark the heading starts ascending again.
        grid_->SortByColumn(LastColumn);
        // Binds only the cases where the mark was cleared: there the sort must be ascending. Where
        // the mark held, this was a second sort on the same column, and either direction passes.
        QVERIFY(!grid_->SortDescending() || !cleared);
    }

    // A row's values written at once keep the rule of single writes: a different value in the sorted column
    // clears the mark, the same value or values beside it keep it.
    void aRowWrittenAtOnceClearsTheMarkAsSingleWritesDo_data() {
        QTest::addColumn<QVariantList>("values"); // from the last price's column on
        QTest::addColumn<bool>("cleared");
        QTest::newRow("a new price") << QVariantList{11.0, 1.0} << true;
        QTest::newRow("the same price, a new change") << QVariantList{2.5, 1.0} << false;
    }
    void aRowWrittenAtOnceClearsTheMarkAsSingleWritesDo() {
        QFETCH(QVariantList, values);
        QFETCH(bool, cleared);
        grid_->SortByColumn(LastColumn);
        grid_->SetValues(1, LastColumn, values);
        QCOMPARE(grid_->SortColumn(), cleared ? -1 : int(LastColumn));
        QCOMPARE(arrow().first, cleared ? -1 : int(LastColumn));
    }

    void aLoadedListHasNoOrderMarked() {
        QTemporaryDir dir;
        const QString file = dir.filePath("watchlist.tvw");
        grid_->SortByColumn(CodeColumn);
        grid_->SaveGrid(file);
        // Loads into the grid that is still marked as sorted, so the load itself has to clear the
        // mark. The rows keep the order they were saved in.
        grid_->LoadGrid(file);
        QCOMPARE(codes(), QStringList({"a", "B", "C"}));
        QCOMPARE(grid_->SortColumn(), -1);
    }

    void theKeyboardAsksForTheMenuOnTheCurrentCell_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("asks");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Shift+F10")
            << int(Qt::Key_F10) << int(Qt::ShiftModifier | Qt::ControlModifier) << false;
    }
    void theKeyboardAsksForTheMenuOnTheCurrentCell() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, asks);
        const QModelIndex cell = grid_->model()->index(1, LastColumn);
        grid_->setCurrentIndex(cell);
        QSignalSpy asked(grid_.get(), &QWidget::customContextMenuRequested);
        QTest::keyClick(grid_.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(asked.count(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(asked.at(0).at(0).toPoint(), grid_->visualRect(cell).center());
        }
    }
};

PELLORY_TEST_MAIN(test_gridsort, TestGridSort, QApplication)
#include "test_gridsort.moc"
