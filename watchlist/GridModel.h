#pragma once

#include "core/NumberFormat.h"
#include "core/WatchList.h"
#include "watchlist/CellStyle.h"
#include "watchlist/EntryLook.h"

#include <QAbstractTableModel>
#include <QHash>
#include <deque>
#include <vector>

// Presents the watch list to the view. The header row (grid row 0) is the view's column header; data row r is
// entry r - 1 of the list. Indexes here are grid indexes and are checked by GridControl before they arrive.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What the delegate reads to paint a cell's picture.
    enum PictureRole { PictureRole = Qt::UserRole + 1, PictureAlignmentRole };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const WatchList& list() const { return list_; }
    int gridRows() const { return list_.Count() + 1; }
    void setColumnCount(int columns);
    void setColumnLayout(int column, int alignmentCode, const NumberFormat& format);
    void setGridRows(int rows);
    void appendRow(const QString& text);
    void removeGridRow(int row);
    void replaceList(WatchList&& list);
    void setQuote(int row, const EntryQuote& quote);

    // Orders the entries by a column, once: the order becomes the list's own, and every entry takes its
    // cells' styles along. The column stays marked as sorted until a change may have broken the order: an
    // entry added, the rows replaced, or a different value written into that column.
    void sortBy(int column, bool descending);
    int sortColumn() const { return sortColumn_; } // -1 while no order is marked
    bool sortDescending() const { return sortDescending_; }

    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant& value);
    // Into consecutive cells of a data row from firstColumn on, told to the views as one change.
    void setValues(int row, int firstColumn, const QVariantList& values);
    const CellStyle* styleAt(int row, int column) const; // null while the cell has none
    // Created on first use, with the column's picture and its place for a data row; call styleChanged after
    // writing it.
    CellStyle& style(int row, int column);
    void styleChanged(int row, int column);

    // What a cell shows. Where its entry has a look of its own, that shows: the change's arrow and colours
    // once a quote has moved or cleared them, the bell while an alert's line is there, the code's notes
    // while there are any. Elsewhere the style set on the cell shows. The grey of a stale code is drawn over
    // either, and is not the cell's colour.
    QPixmap picture(int row, int column) const;
    int pictureAlignment(int row, int column) const;
    std::optional<std::uint32_t> foreColor(int row, int column) const;
    QString toolTip(int row, int column) const; // plain text, one note a line
    void setLookPictures(const LookPictures& pictures);
    // The picture every data row shows in the column, held once for them all; a cell with a style of its
    // own shows that instead.
    void setColumnPicture(int column, const QPixmap& picture, int alignmentCode);
    void setAlertLine(int row, const QString& line);

    QString shownText(int row, int column) const;
    void setPictureName(const QPixmap& picture, const QString& name);
    QString pictureName(const QPixmap& picture) const;

signals:
    // The sorted column, or its direction, changed or was cleared.
    void sortMarkChanged();

private:
    void clearSortMark();
    void storeValue(int row, int column, const QVariant& value); // a data row's cell, the views not told

    RowStyles& stylesOf(int row) { return row == 0 ? headerStyles_ : styles_[row - 1]; }
    const RowStyles& stylesOf(int row) const { return row == 0 ? headerStyles_ : styles_[row - 1]; }
    void cellChanged(int row, int column);
    void rowChanged(int row);
    QVariant cellData(int row, int column, int role) const;
    EntryLook entryLook(int row, int column) const;

    struct Column {
        int alignmentCode = GridAlignGeneral;
        NumberFormat format;
        QPixmap picture; // of its data rows
        int pictureAlignment = CellStyle().pictureAlignment;
    };
    const Column* rowsColumn(int row, int column) const; // null for the header row
    std::vector<Column> columns_;
    ListRow header_;
    RowStyles headerStyles_;
    WatchList list_;
    std::deque<RowStyles> styles_; // one for each entry of the list, in step with it
    QHash<qint64, QString> pictureNames_;
    LookPictures lookPictures_;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
};
