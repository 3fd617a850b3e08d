#pragma once

#include "core/NumberFormat.h"
#include "core/WatchList.h"
#include "watchlist/CellStyle.h"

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

    const QVariant& value(int row, int column) const;
    void setValue(int row, int column, const QVariant& value);
    const CellStyle* styleAt(int row, int column) const; // null while the cell has none
    CellStyle& style(int row, int column); // created on first use; call styleChanged after writing it
    void styleChanged(int row, int column);

    QString shownText(int row, int column) const;
    void setPictureName(const QPixmap& picture, const QString& name);
    QString pictureName(const QPixmap& picture) const;

signals:
    // The sorted column, or its direction, changed or was cleared.
    void sortMarkChanged();

private:
    void clearSortMark();

    RowStyles& stylesOf(int row) { return row == 0 ? headerStyles_ : styles_[row - 1]; }
    const RowStyles& stylesOf(int row) const { return row == 0 ? headerStyles_ : styles_[row - 1]; }
    void cellChanged(int row, int column);
    QVariant cellData(int row, int column, int role) const;

    struct Column {
        int alignmentCode = GridAlignGeneral;
        NumberFormat format;
    };
    std::vector<Column> columns_;
    ListRow header_;
    RowStyles headerStyles_;
    WatchList list_;
    std::deque<RowStyles> styles_; // one for each entry of the list, in step with it
    QHash<qint64, QString> pictureNames_;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
};
