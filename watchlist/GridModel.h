#pragma once

#include "core/NumberFormat.h"
#include "watchlist/GridCell.h"

#include <QAbstractTableModel>
#include <QHash>
#include <vector>

// The rows of the grid. The header row (grid row 0) is the view's column header; data row r is model row r
// - 1. Indexes here are grid indexes and are checked by GridControl before they arrive.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What the delegate reads to paint a cell's picture.
    enum PictureRole { PictureRole = Qt::UserRole + 1, PictureAlignmentRole };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int gridRows() const { return int(rows_.size()) + 1; }
    void setColumnCount(int columns);
    void setColumnLayout(int column, int alignmentCode, const NumberFormat& format);
    void setGridRows(int rows);
    void appendRow(const QString& text);
    void removeGridRow(int row);
    void replaceRows(GridRows&& rows);
    const GridRows& dataRows() const { return rows_; }
    const EntryQuote* quote(int row) const { return rows_[row - 1].quote.get(); }
    void setQuote(int row, const EntryQuote& quote);

    const GridCell& cell(int row, int column) const;
    void setValue(int row, int column, const QVariant& value);
    CellStyle& style(int row, int column); // created on first use; call styleChanged after writing it
    void styleChanged(int row, int column);

    QString shownText(int row, int column) const;
    void setPictureName(const QPixmap& picture, const QString& name);
    QString pictureName(const QPixmap& picture) const;

private:
    GridCell& cellAt(int row, int column);
    GridRow emptyRow() const { return {std::vector<GridCell>(columns_.size()), nullptr}; }
    void cellChanged(int row, int column);
    QVariant cellData(const GridCell& cell, int column, int role) const;

    struct Column {
        int alignmentCode = 9;
        NumberFormat format;
    };
    std::vector<Column> columns_;
    std::vector<GridCell> header_;
    GridRows rows_;
    QHash<qint64, QString> pictureNames_;
};
