#include "WatchListStore.h"

#include "common/Errors.h"
#include "common/Logging.h"
#include "common/ProgramFacts.h"
#include "core/UserSettings.h"
#include "watchlist/GridControl.h"
#include "watchlist/WatchListGrid.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QString FileName = QStringLiteral("watchlist.tvw");

// Creating a real file settles whether writing works, whatever the permissions say. QTemporaryFile
// removes it again when the probe goes out of scope.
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
        if (!PathExists(aside)) {
            if (QDir().rename(fileName, aside)) {
                return;
            }
        }
    }
}

} // namespace

bool PathExists(const QString& path) {
    const QFileInfo entry(path);
    // exists() follows a link and is false when its target is gone; isSymLink() still finds such a
    // link.
    return entry.exists() || entry.isSymLink();
}

bool IsInstalledProgram(const QString& programDir) {
    QDir prefix(programDir);
    return prefix.dirName() == QStringLiteral("bin") && prefix.cdUp() &&
           QFileInfo::exists(prefix.filePath(QStringLiteral("share/metainfo/") +
                                             QString::fromUtf8(Program::AppId) +
                                             QStringLiteral(".metainfo.xml")));
}

WatchListPlaces ChooseWatchListPlaces(const QString& programDir, const QString& dataDir) {
    WatchListPlaces places{QDir(programDir).filePath(FileName), QDir(dataDir).filePath(FileName)};
    places.keptBesideProgram = !IsInstalledProgram(programDir) && canWriteIn(programDir);
    if (!places.keptBesideProgram) {
        QDir().mkpath(dataDir);
    }
    return places;
}

WatchListPlaces WatchListFiles() {
    static const WatchListPlaces places =
        ChooseWatchListPlaces(QCoreApplication::applicationDirPath(),
                              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
                                  UserSettings::Organization());
    return places;
}

QDateTime LoadWatchList(GridControl& grid, const QPixmap& deletePicture, const QString& fileName,
                        const QString& otherFileName) {
    grid.SetRows(1);
    QStringList saved;
    for (const QString& name : {fileName, otherFileName}) {
        if (!name.isEmpty() && PathExists(name) && !saved.contains(name)) {
            saved << name;
        }
    }
    if (saved.size() == 2 && QFileInfo(saved[1]).lastModified() > QFileInfo(saved[0]).lastModified()) {
        saved.swapItemsAt(0, 1);
    }
    QDateTime written;
    for (const QString& name : saved) {
        try {
            const QDateTime modified = QFileInfo(name).lastModified();
            grid.LoadGrid(name);
            written = modified;
            break;
        } catch (const FileError& failure) {
            qCInfo(lcList).nospace() << "loading " << name << " failed: " << failure.what()
                                     << "; it is kept aside";
            moveAside(name);
        }
    }
    PutDeletePictures(grid, deletePicture);
    return written;
}

void SaveWatchList(const GridControl& grid, const QString& fileName) {
    grid.SaveGrid(fileName);
}

SavedWatchList SaveWatchList(const GridControl& grid, const WatchListPlaces& places) {
    try {
        SaveWatchList(grid, places.file());
        return {places.file(), {}};
    } catch (const FileError& usual) {
        if (places.file() == places.inDataFolder) {
            throw;
        }
        try {
            QDir().mkpath(QFileInfo(places.inDataFolder).path());
            SaveWatchList(grid, places.inDataFolder);
            return {places.inDataFolder, QString::fromStdString(usual.what())};
        } catch (const FileError& spare) {
            throw FileError(std::string(usual.what()) + "; " + spare.what());
        }
    }
}
