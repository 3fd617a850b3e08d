// Writes a watch list of ten codes from several exchanges to the file named on the command line.
#include "common/Errors.h"
#include "watchlist/GridControl.h"
#include "watchlist/WatchListGrid.h"
#include "watchlist/WatchListStore.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-watchlist FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GridControl grid;
    SetUpWatchListGrid(grid);
    for (const char* code :
         {"IBM", "MSFT", "BHP.AX", "RY.TO", "VOD.L", "SAP.DE", "0005.HK", "AIR.PA", "NOVN.S", "ERIC-B.ST"})
        grid.AddItem(QStringLiteral("\t") + QString::fromLatin1(code));
    try {
        SaveWatchList(grid, QString::fromLocal8Bit(argv[1]));
    } catch (const FileError& error) {
        std::fprintf(stderr, "sample-watchlist: %s\n", error.what());
        return 1;
    }
    return 0;
}
