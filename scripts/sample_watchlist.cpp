// Writes a watch list of ten codes from several exchanges to the file named on the command line.
#include "common/Errors.h"
#include "core/Columns.h"
#include "core/WatchList.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-watchlist FILE\n");
        return 2;
    }
    WatchList list(ColumnCount);
    for (const char* code :
         {"IBM", "MSFT", "BHP.AX", "RY.TO", "VOD.L", "SAP.DE", "0005.HK", "AIR.PA", "NOVN.S", "ERIC-B.ST"}) {
        ListRow values(ColumnCount);
        values[CodeColumn] = QString::fromLatin1(code);
        list.Append(std::move(values));
    }
    try {
        list.Save(QString::fromLocal8Bit(argv[1]));
    } catch (const FileError& error) {
        std::fprintf(stderr, "sample-watchlist: %s\n", error.what());
        return 1;
    }
    return 0;
}
