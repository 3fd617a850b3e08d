#include "common/Errors.h"
#include "tests/core/BadListFiles.h"
#include "tests/core/RoundTripValues.h"
#include "tests/support/TestRegistry.h"
#include "tests/watchlist/GridSupport.h"
#include "watchlist/GridControl.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

void layOutColumns(GridControl& grid, int columns = 3) {
    grid.SetColumnCount(columns);
    for (int column = 0; column < columns; ++column) {
        grid.SetColumnLayout(column, QStringLiteral("H%1").arg(column), 900, 9, "#,##0.0#");
    }
}

QStringList texts(const GridControl& grid) {
    QStringList all;
    for (int row = 0; row < grid.Rows(); ++row) {
        for (int column = 0; column < grid.Cols(); ++column) {
            all << grid.TextMatrix(row, column);
        }
    }
    return all;
}

} // namespace

class TestGridFile : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row; if the directory could not be made, the test itself
    // is skipped.
    void init() { QVERIFY(dir_.isValid()); }

    void valuesComeBackExactly() {
        const ListRow values = RoundTripValues();
        GridControl saved;
        layOutColumns(saved, int(values.size()));
        saved.SetRows(3);
        for (int column = 0; column < int(values.size()); ++column) {
            saved.SetCell(GridControl::CellValue, 2, column, values[column]);
        }
        saved.SetCell(GridControl::CellValue, 1, 1, std::nan(""));
        const QString fileName = dir_.filePath("round-trip.grid");
        saved.SaveGrid(fileName);

        GridControl loaded;
        layOutColumns(loaded, int(values.size()));
        loaded.SetCell(GridControl::CellValue, 0, 0, "kept header");
        loaded.LoadGrid(fileName);
        QCOMPARE(loaded.Rows(), 3);
        QCOMPARE(loaded.TextMatrix(0, 0), "kept header");
        for (int column = 0; column < int(values.size()); ++column) {
            const QVariant value = loaded.Value(2, column);
            QCOMPARE(value.typeId(), values[column].typeId());
            QCOMPARE(value, values[column]);
        }
        QVERIFY(std::signbit(loaded.Value(2, 6).toDouble()));
        QVERIFY(std::isnan(loaded.Value(1, 1).toDouble()));
        QVERIFY(!loaded.Value(1, 0).isValid());
    }

    void anEmptyListLoadsAsTheHeaderRowAlone() {
        GridControl saved;
        layOutColumns(saved);
        const QString fileName = dir_.filePath("empty.grid");
        saved.SaveGrid(fileName);
        GridControl loaded;
        layOutColumns(loaded);
        // This row must be gone afterwards, as a load does not append to the old entries.
        loaded.AddItem("old");
        loaded.LoadGrid(fileName);
        QCOMPARE(loaded.Rows(), 1);
    }

    void aFileWithFewerColumnsFillsTheRestEmpty() {
        GridControl saved;
        layOutColumns(saved, 2);
        saved.AddItem("a\tb");
        const QString fileName = dir_.filePath("narrow.grid");
        saved.SaveGrid(fileName);
        GridControl loaded;
        layOutColumns(loaded, 3);
        loaded.LoadGrid(fileName);
        // Skips the three headings; what is left is the one entry, its third cell empty because
        // the file had two columns.
        QCOMPARE(texts(loaded).mid(3), QStringList({"a", "b", ""}));
    }

    void theLargestListLoads() {
        GridControl saved;
        layOutColumns(saved);
        saved.SetRows(GridControl::MaxRows);
        // MaxRows counts the header row, so the last usable index is one less.
        saved.SetCell(GridControl::CellValue, GridControl::MaxRows - 1, 1, "last");
        const QString fileName = dir_.filePath("largest.grid");
        saved.SaveGrid(fileName);
        GridControl loaded;
        layOutColumns(loaded);
        loaded.LoadGrid(fileName);
        QCOMPARE(loaded.Rows(), GridControl::MaxRows);
        QCOMPARE(loaded.TextMatrix(GridControl::MaxRows - 1, 1), "last");
    }

    void aBadFileThrowsAndLeavesTheGridAsItWas_data() {
        GridControl source;
        layOutColumns(source);
        source.AddItem("ABC.AX\tfirst");
        source.AddItem("\tsecond");
        source.SetCell(GridControl::CellValue, 2, 2, 12.5);
        const QString fileName = dir_.filePath("good.grid");
        source.SaveGrid(fileName);
        const QByteArray good = readAll(fileName);
        BadListFiles::AddRows(good);
    }
    void aBadFileThrowsAndLeavesTheGridAsItWas() {
        QFETCH(QByteArray, bytes);
        const QString fileName = dir_.filePath("bad.grid");
        writeAll(fileName, bytes);
        GridControl grid;
        layOutColumns(grid);
        grid.AddItem("keep\tthis");
        grid.SetCell(GridControl::CellValue, 1, 2, 3.25);
        const QStringList before = texts(grid);
        QVERIFY_THROWS_EXCEPTION(FileError, grid.LoadGrid(fileName));
        QCOMPARE(texts(grid), before);
        QCOMPARE(grid.Value(1, 2), QVariant(3.25));
    }

    void aMissingFileOrADirectoryCannotBeLoaded_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.grid";
        // Resolves to the temporary directory itself, a path that exists but is no file to read.
        QTest::newRow("directory") << ".";
    }
    void aMissingFileOrADirectoryCannotBeLoaded() {
        QFETCH(QString, name);
        GridControl grid;
        layOutColumns(grid);
        grid.AddItem("keep");
        QVERIFY_THROWS_EXCEPTION(FileError, grid.LoadGrid(dir_.filePath(name)));
        QCOMPARE(grid.TextMatrix(1, 0), "keep");
    }

    void aFailedSaveThrowsAndLeavesNoFile() {
        GridControl grid;
        layOutColumns(grid);
        const QString fileName = dir_.filePath("no/such/folder/list.grid");
        QVERIFY_THROWS_EXCEPTION(FileError, grid.SaveGrid(fileName));
        QVERIFY(!QFile::exists(fileName));
    }

    void aSaveReplacesTheWholeFile() {
        const QString fileName = dir_.filePath("replaced.grid");
        // Far longer than the grid saved next: if the save only wrote over the beginning, a tail
        // of z's would remain.
        writeAll(fileName, QByteArray(100000, 'z'));
        GridControl grid;
        layOutColumns(grid);
        grid.AddItem("only");
        grid.SaveGrid(fileName);
        GridControl loaded;
        layOutColumns(loaded);
        loaded.LoadGrid(fileName);
        QCOMPARE(texts(loaded), texts(grid));
    }

private:
    QTemporaryDir dir_;
};

PELLORY_TEST_MAIN(test_gridfile, TestGridFile, QApplication)
#include "test_gridfile.moc"
