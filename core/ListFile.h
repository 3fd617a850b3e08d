#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QIODevice;

// The list file: "PellGrid" magic, a version, the column and row counts, then every cell of every data row
// as empty, text (UTF-16) or number (IEEE 754 double, bit for bit). All integers are little-endian.

// One data row's values: QString, double, or invalid when empty.
using ListRow = std::vector<QVariant>;

// The value at a data row (from 0) and column, for writing a list kept elsewhere without copying it.
using ListValueAt = std::function<const QVariant&(int row, int column)>;

// Writes the first `columns` values of every row; throws FileError with the device's reason when the device
// does not take it all.
void WriteList(QIODevice& device, int rows, int columns, const ListValueAt& valueAt);

// Reads from the device's position to its end rows written by WriteList, each widened to `columns` values and
// handed to `take` as it is read, so the caller builds its rows once. take may move the values out; the row
// is refilled before the next call. Data that is foreign, of another version, truncated, longer than its
// contents, or holding more than maxRows rows or more than `columns` columns throws FileError.
using ListRowSink = std::function<void(ListRow& row)>;
void ReadList(QIODevice& device, int columns, int maxRows, const ListRowSink& take);

// WriteList to a file, atomically: a failed save leaves any earlier file as it was. Throws FileError saying
// "<file name>: <reason>".
void SaveListFile(const QString& fileName, int rows, int columns, const ListValueAt& valueAt);

// ReadList from a file; a file that is missing or cannot be opened throws FileError too.
void LoadListFile(const QString& fileName, int columns, int maxRows, const ListRowSink& take);
