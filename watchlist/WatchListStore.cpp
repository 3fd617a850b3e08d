#include "WatchListStore.h"

#include "Errors.h"
#include "GridControl.h"
#include "WatchListGrid.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QString FileName = QStringLiteral("watchlist.tvw");

bool canWriteIn(const QString& directory) {
    QTemporaryFile probe(directory + QStringLiteral("/.pellory-probe-XXXXXX"));
    return probe.open();
}

// Keeps an unreadable list for the user to inspect instead of overwriting it with the next save.
void moveAside(const QString& fileName) {
    const QString stem = fileName + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    constexpr int MostTries = 100;
    for (int attempt = 1; attempt <= MostTries; ++attempt) {
        const QString aside = attempt == 1 ? stem : stem + u'-' + QString::number(attempt);
        if (!PathExists(aside))
            if (QDir().rename(fileName, aside))
                return;
    }
}

} // namespace

bool PathExists(const QString& path) {
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

QString ChooseWatchListFile(const QString& programDir, const QString& dataDir) {
    if (canWriteIn(programDir))
        return QDir(programDir).filePath(FileName);
    QDir().mkpath(dataDir);
    return QDir(dataDir).filePath(FileName);
}

QString WatchListFile() {
    static const QString file =
        ChooseWatchListFile(QCoreApplication::applicationDirPath(),
                            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                QStringLiteral("/Tavrune Software Pellory"));
    return file;
}

void LoadWatchList(GridControl& grid, const QPixmap& deletePicture, const QString& fileName) {
    grid.SetRows(1);
    if (PathExists(fileName)) {
        try {
            grid.LoadGrid(fileName);
        } catch (const FileError&) {
            moveAside(fileName);
        }
    }
    PutDeletePictures(grid, deletePicture);
}

void SaveWatchList(const GridControl& grid, const QString& fileName) {
    grid.SaveGrid(fileName);
}
