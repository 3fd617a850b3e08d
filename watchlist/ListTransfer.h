#pragma once

#include "core/CodeImport.h"

#include <QPixmap>
#include <QString>

class GridControl;

// "Export List…": writes the list the grid presents as CSV (core/ListExport.h), atomically. Throws FileError
// saying "<file name>: <reason>"; nothing else changes then.
void ExportWatchList(const GridControl& grid, const QString& fileName);

// "Import Codes…": appends the new codes of a CSV or plain-text file (core/CodeImport.h), each with the
// delete picture, as far as the list has room. The caller refreshes the list after. A file that cannot be
// opened throws FileError and adds nothing.
CodeImport ImportCodes(GridControl& grid, const QString& fileName, const QPixmap& deletePicture);

// What the user is told at the end of an import.
QString ImportMessage(const CodeImport& import);
