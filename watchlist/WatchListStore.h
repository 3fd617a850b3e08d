#pragma once

#include <QPixmap>
#include <QString>

class GridControl;

// Whether the path names any directory entry: a file, a directory, or a link, even a dangling one. The path
// is taken literally; "*" and "?" are ordinary characters.
bool PathExists(const QString& path);

// "watchlist.tvw" in programDir when the program may write there, else in dataDir (created when missing),
// so an installed program still keeps its list.
QString ChooseWatchListFile(const QString& programDir, const QString& dataDir);

// The list file of this run, chosen once beside the executable or in the user's data folder. Needs the
// application object.
QString WatchListFile();

// Leaves only the header row, loads the saved list when there is one and gives every row its delete picture.
// A file that cannot be loaded is renamed to "<file>.unreadable-<date>-<time>" beside it, never over an
// earlier one, and the list starts empty.
void LoadWatchList(GridControl& grid, const QPixmap& deletePicture,
                   const QString& fileName = WatchListFile());

// Saves the list atomically; throws FileError.
void SaveWatchList(const GridControl& grid, const QString& fileName = WatchListFile());
