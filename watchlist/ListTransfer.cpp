#include "ListTransfer.h"

#include "common/Errors.h"
#include "core/ListExport.h"
#include "watchlist/GridControl.h"
#include "watchlist/WatchListGrid.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

void ExportWatchList(const GridControl& grid, const QString& fileName) {
    ExportListFile(fileName, grid.List());
}

CodeImport ImportCodes(GridControl& grid, const QString& fileName, const QPixmap& deletePicture) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(fileName.toStdString() + ": " + file.errorString().toStdString());
    }
    CodeImport import = ReadCodes(file, grid.List(), GridControl::MaxRows - grid.Rows());
    AppendCodes(grid, import.codes, deletePicture);
    return import;
}

QString ImportMessage(const CodeImport& import) {
    const QLocale locale;
    QString text = QCoreApplication::translate("WatchList", "%1 added, %2 already in the list, %3 skipped.")
                       .arg(locale.toString(qsizetype(import.codes.size())),
                            locale.toString(import.alreadyListed), locale.toString(import.skipped));
    if (import.skipped > 0) {
        const QString why =
            import.listFull
                ? QCoreApplication::translate("WatchList", "the list holds no more than %1 entries")
                      .arg(locale.toString(GridControl::MaxRows - 1))
                : QCoreApplication::translate("WatchList", "not a code");
        // One arg call fills all three places, so a skipped text that itself holds "%3" is shown
        // as it stands.
        text += u'\n' + QCoreApplication::translate("WatchList", "First skipped: line %1, \"%2\" (%3).")
                            .arg(locale.toString(import.firstSkippedLine), import.firstSkippedText, why);
    }
    return text;
}
