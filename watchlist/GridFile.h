#pragma once

#include "watchlist/GridCell.h"

#include <QString>

// The grid's file: "PellGrid" magic, a version, the column and row counts, then every cell of every data row
// as empty, text (UTF-16) or number (IEEE 754 double, bit for bit). All integers are little-endian.

// Writes the rows' values atomically: a failed save leaves any earlier file as it was. Throws FileError
// saying "<file name>: <reason>".
void WriteGridFile(const QString& fileName, const GridRows& rows, int columns);

// Reads rows written by WriteGridFile, each widened to `columns` cells. A file that is missing, foreign, of
// another version, truncated, longer than its contents, or holding more than maxRows rows or more than
// `columns` columns throws FileError.
GridRows ReadGridFile(const QString& fileName, int columns, int maxRows);
