#pragma once

#include <QString>

class QIODevice;
class WatchList;

// The list as CSV for a spreadsheet or another program (RFC 4180, UTF-8, CRLF): a header row, then one
// record per entry: code, last, change, % move, open, high, low, close, volume, time of last trade, stale
// and reason. Figures are plain numbers with "." (the move without its " %"), empty where the list has
// none; the time of last trade is "yyyy-MM-dd HH:mm" in exchange time, empty when not known; stale is "yes"
// or "no". A text that a spreadsheet would take for a formula gets a leading apostrophe.
QByteArray ListCsv(const WatchList& list);

// Writes ListCsv to a file atomically: a failed export leaves any earlier file as it was. Throws FileError
// saying "<file name>: <reason>".
void ExportListFile(const QString& fileName, const WatchList& list);
