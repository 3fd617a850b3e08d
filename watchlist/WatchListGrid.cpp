#include "WatchListGrid.h"

#include "common/Guarded.h"
#include "common/Logging.h"
#include "core/Columns.h"
#include "core/GridAlignment.h"
#include "watchlist/ExchangeCatalogue.h"
#include "watchlist/GridControl.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QLineEdit>
#include <exception>

namespace {

// A tab would split the code across cells and a line break would break the row, so both read as blanks.
QString codeText(const QString& typed) {
    QString code = typed;
    for (QChar& c : code) {
        if (c == u'\t' || c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    return code.toUpper();
}

} // namespace

void SetUpWatchListGrid(GridControl& grid, PriceDecimals decimals) {
    grid.SetColumnCount(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column) {
        const auto& design = ColumnTable[column];
        // The same index picks the ColumnTable row and the WatchColumn value, so the table and the
        // enum must keep the same order.
        const char* format = ColumnNumberFormat(WatchColumn(column), decimals == PriceDecimals::AsNeeded);
        grid.SetColumnLayout(column, QCoreApplication::translate("WatchList", design.header),
                             design.widthTwips, design.alignmentCode, QString::fromLatin1(format));
    }
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    grid.setFont(font);
}

void NameArrowPictures(GridControl& grid, const QPixmap& upPicture, const QPixmap& downPicture) {
    grid.SetPictureName(upPicture, QCoreApplication::translate("WatchList", "up"));
    grid.SetPictureName(downPicture, QCoreApplication::translate("WatchList", "down"));
}

void AddEntry(QLineEdit& txtCode, QComboBox& cmbExchange, GridControl& grid,
              const ExchangeCatalogue& catalogue, const QPixmap& deletePicture,
              const ShowMessage& showMessage, const std::function<void()>& refresh) {
    if (txtCode.text().isEmpty()) {
        showMessage(QCoreApplication::translate("WatchList", "Please enter a code to add to the watchlist."),
                    MessageIcon::Information);
        return;
    }
    if (cmbExchange.currentIndex() == -1) {
        showMessage(QCoreApplication::translate("WatchList", "Please select a exchange for this code."),
                    MessageIcon::Information);
        return;
    }
    // Ends quietly on a failure; what was done stays done.
    Guarded(lcList(), "adding an entry", [&] {
        // A full list refuses the row here, so nothing after it happens.
        grid.AddItem(u'\t' + codeText(txtCode.text()) + catalogue.Suffix(cmbExchange.currentIndex()));
        PutDeletePictures(grid, deletePicture);
        txtCode.clear();
        cmbExchange.setCurrentIndex(-1);
        if (refresh) {
            refresh();
        }
    });
}

void AppendCodes(GridControl& grid, const QStringList& codes, const QPixmap& deletePicture) {
    PutDeletePictures(grid, deletePicture);
    for (const QString& code : codes) {
        if (grid.Rows() >= GridControl::MaxRows) {
            return;
        }
        grid.AddItem(u'\t' + code);
    }
}

void RemoveEntry(GridControl& grid) {
    // A click on the header row's picture is on no entry, and nothing happens.
    if (grid.Col() == DeleteColumn && grid.HasEntry(grid.Row())) {
        grid.RemoveItem(grid.Row());
    }
}

void PutDeletePictures(GridControl& grid, const QPixmap& deletePicture) {
    grid.SetPictureName(deletePicture, QCoreApplication::translate("WatchList", "Delete"));
    // Every row has the same one: the grid holds it once for the column.
    grid.SetColumnPicture(DeleteColumn, deletePicture, GridAlignCentreCentre);
}
