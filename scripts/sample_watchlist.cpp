// Writes a watch list of ten codes from several exchanges to the file named on the command line.
#include "common/Errors.h"
#include "core/Columns.h"
#include "core/SampleList.h"
#include "core/WatchList.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-watchlist FILE\n");
        return 2;
    }
    WatchList list(ColumnCount);
    for (const SampleCode& sample : SampleCodes) {
        ListRow values(ColumnCount);
        values[CodeColumn] = sample.code.toString();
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
