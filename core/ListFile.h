#pragma once

#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <vector>

class QIODevice;

// The list file: "PellGrid" magic, a version, the column and row counts, then every cell of every data row
// as empty, text (UTF-16) or number (IEEE 754 double, bit for bit). All integers are little-endian.

// One data row's values: QString, double, or invalid when empty.
using ListRow = std::vector<QVariant>;
using ListRows = std::deque<ListRow>;

// The value at a data row (from 0) and column, for writing a list kept elsewhere without copying it.
using ListValueAt = std::function<const QVariant&(int row, int column)>;

// Writes the first `columns` values of every row; throws FileError with the device's reason when the device
// does not take it all.
void WriteList(QIODevice& device, int rows, int columns, const ListValueAt& valueAt);
void WriteList(QIODevice& device, const ListRows& rows, int columns);

// Reads from the device's position to its end rows written by WriteList, each widened to `columns` values.
// Data that is foreign, of another version, truncated, longer than its contents, or holding more than maxRows
// rows or more than `columns` columns throws FileError.
ListRows ReadList(QIODevice& device, int columns, int maxRows);

// The same, handing each row to `take` as it is read, so a caller keeping the rows elsewhere builds them
// once. take may move the values out; the row is refilled before the next call.
using ListRowSink = std::function<void(ListRow& row)>;
void ReadList(QIODevice& device, int columns, int maxRows, const ListRowSink& take);

// WriteList to a file, atomically: a failed save leaves any earlier file as it was. Throws FileError saying
// "<file name>: <reason>".
void SaveListFile(const QString& fileName, int rows, int columns, const ListValueAt& valueAt);
void SaveListFile(const QString& fileName, const ListRows& rows, int columns);

// ReadList from a file; a file that is missing or cannot be opened throws FileError too.
ListRows LoadListFile(const QString& fileName, int columns, int maxRows);
void LoadListFile(const QString& fileName, int columns, int maxRows, const ListRowSink& take);
