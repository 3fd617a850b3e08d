// Times the watch list at its largest: 32767 entries appended one by one with their delete pictures, sorted
// by a heading, saved, loaded and removed one by one from the top, on a shown grid; then 10,000 codes
// imported from a CSV file. Prints Markdown.
#include "core/Columns.h"
#include "core/GridAlignment.h"
#include "watchlist/GridControl.h"
#include "watchlist/ListTransfer.h"
#include "watchlist/WatchListGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Row 0 holds the headings, so the entries number one less than the grid's row limit.
constexpr int Entries = GridControl::MaxRows - 1;
constexpr int ImportedCodes = 10000;

// Runs work once and prints its time in whole milliseconds as a table row. Painting counts only if
// work itself processes events, which is why the steps below end with processEvents. The flush
// lets each row appear as soon as its step ends.
void report(const char* step, const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    std::printf("| %s | %lld |\n", step, static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    const QString file = QDir(dir.path()).filePath("watchlist.tvw");

    GridControl grid;
    SetUpWatchListGrid(grid);
    grid.resize(671, 293);
    grid.show();
    QPixmap deletePicture(19, 19);
    deletePicture.fill(Qt::white);

    std::printf("## Grid at %d entries\n\n| step | ms |\n| --- | --- |\n", Entries);
    report("append one by one with the delete picture", [&] {
        for (int entry = 0; entry < Entries; ++entry) {
            grid.AddItem(QStringLiteral("\tC%1.AX").arg(entry));
            const int row = grid.Rows() - 1;
            grid.SetCell(GridControl::CellPicture, row, DeleteColumn, deletePicture);
            grid.SetCell(GridControl::CellPictureAlignment, row, DeleteColumn, GridAlignCentreCentre);
            if (entry % 1000 == 0) {
                app.processEvents();
            }
        }
        app.processEvents();
    });
    // Prices in no order, so the sorts below have work to do.
    report("write eight prices into every row", [&] {
        for (int row = 1; row < grid.Rows(); ++row) {
            for (int column = LastColumn; column < ColumnCount; ++column) {
                grid.SetCell(GridControl::CellValue, row, column, (row * 7919 % Entries) * 1.25 + column);
            }
        }
        app.processEvents();
    });
    for (const auto& [step, column] :
         {std::pair{"sort by Last, ascending (goal: under 200)", int(LastColumn)},
          std::pair{"sort by Last again, descending (goal: under 200)", int(LastColumn)},
          std::pair{"sort by Code (goal: under 200)", int(CodeColumn)}}) {
        // Captured by name: clang 14, which reads this for the brace check, cannot capture a binding.
        report(step, [&, column = column] {
            grid.SortByColumn(column);
            app.processEvents();
        });
    }
    report("save", [&] { grid.SaveGrid(file); });
    std::printf("| file size (bytes) | %lld |\n", static_cast<long long>(QFileInfo(file).size()));
    report("load", [&] {
        grid.LoadGrid(file);
        PutDeletePictures(grid, deletePicture);
        app.processEvents();
    });
    report("remove one by one from the top", [&] {
        for (int removed = 0; grid.Rows() > 1; ++removed) {
            grid.RemoveItem(1);
            if (removed % 1000 == 0) {
                app.processEvents();
            }
        }
        app.processEvents();
    });

    const QString codes = QDir(dir.path()).filePath("codes.csv");
    QFile codesFile(codes);
    if (!codesFile.open(QIODevice::WriteOnly)) {
        return 1;
    }
    codesFile.write("\"code\",\"name\"\r\n");
    for (int code = 0; code < ImportedCodes; ++code) {
        codesFile.write(QStringLiteral("\"c%1.ax\",\"Company %1, Ltd.\"\r\n").arg(code).toUtf8());
    }
    codesFile.close();
    CodeImport imported;
    report("import 10,000 codes from a CSV file, before the refresh (goal: under 1000)", [&] {
        imported = ImportCodes(grid, codes, deletePicture);
        app.processEvents();
    });
    return grid.Rows() == 1 + ImportedCodes && imported.codes.size() == ImportedCodes ? 0 : 1;
}
