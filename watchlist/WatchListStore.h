#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QString>

class GridControl;

// Whether the path names any directory entry: a file, a directory, or a link, even a dangling one. The path
// is taken literally; "*" and "?" are ordinary characters.
bool PathExists(const QString& path);

// The two places a list may be: "watchlist.tvw" beside the program and in the user's data folder.
struct WatchListPlaces {
    QString besideProgram;
    QString inDataFolder;
    bool keptBesideProgram = true;

    // Where the list is saved.
    QString file() const { return keptBesideProgram ? besideProgram : inDataFolder; }
    // The place the list is not saved to, which may still hold one from an earlier run.
    QString other() const { return keptBesideProgram ? inDataFolder : besideProgram; }
};

// A program is installed when it runs from <prefix>/bin and <prefix>/share/metainfo holds its metainfo file.
bool IsInstalledProgram(const QString& programDir);

// An installed program keeps its list in dataDir, even when it may write beside itself (as root may). Any
// other keeps it beside itself when it may write there, else in dataDir (created when missing).
WatchListPlaces ChooseWatchListPlaces(const QString& programDir, const QString& dataDir);
QString ChooseWatchListFile(const QString& programDir, const QString& dataDir);

// The places of this run, chosen once for the executable and the user's data folder. Needs the application
// object.
WatchListPlaces WatchListFiles();

// Leaves only the header row, loads the newer of the saved lists (fileName first when both are as new) and
// gives every row its delete picture. A file that cannot be loaded is renamed to
// "<file>.unreadable-<date>-<time>" beside it, never over an earlier one, and the other list is tried. No
// list is ever deleted. Gives when the loaded list's file was written; invalid when none was loaded.
QDateTime LoadWatchList(GridControl& grid, const QPixmap& deletePicture, const QString& fileName,
                        const QString& otherFileName = {});

// Saves the list atomically; throws FileError saying "<file name>: <reason>".
void SaveWatchList(const GridControl& grid, const QString& fileName);

// Where a list went, and why its usual file did not take it (empty when it did).
struct SavedWatchList {
    QString fileName;
    QString failure;
};

// Saves the list to its usual file or, when that cannot be written, to the data folder's (its folder created
// when missing). Throws FileError naming both failures when neither takes it.
SavedWatchList SaveWatchList(const GridControl& grid, const WatchListPlaces& places);
