#include "GridModel.h"

#include "common/Colours.h"
#include "core/Columns.h"
#include "watchlist/AlignmentCode.h"

#include <QBrush>
#include <QStringList>

namespace {

constexpr std::uint32_t StaleColour = 0x808080; // grey

} // namespace

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const GridRow& row = rows_[index.row()];
    // Old figures show by their code drawn grey.
    if (role == Qt::ForegroundRole && index.column() == CodeColumn && row.quote && row.quote->stale)
        return QBrush(ColourFromValue(StaleColour));
    return cellData(row.cells[index.column()], index.column(), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return {};
    return cellData(header_[section], section, role == Qt::DecorationRole ? int(PictureRole) : role);
}

QVariant GridModel::cellData(const GridCell& cell, int column, int role) const {
    const CellStyle* style = cell.style.get();
    const bool hasPicture = style && !style->picture.isNull();
    switch (role) {
    case Qt::DisplayRole:
        return cell.value.typeId() == QMetaType::Double ? columns_[column].format.Apply(cell.value.toDouble())
                                                        : cell.value.toString();
    case Qt::AccessibleTextRole: {
        const QString shown = cellData(cell, column, Qt::DisplayRole).toString();
        return shown.isEmpty() && hasPicture ? pictureName(style->picture) : shown;
    }
    case Qt::AccessibleDescriptionRole: {
        // What the eye gets from the picture and the tooltip, a screen reader gets here.
        QStringList parts;
        if (hasPicture)
            parts << pictureName(style->picture);
        if (style && !style->toolTip.isEmpty())
            parts << style->toolTip;
        return parts.join(u' ');
    }
    case Qt::TextAlignmentRole:
        return int(TextAlignment(columns_[column].alignmentCode, cell.value.typeId() == QMetaType::Double));
    case Qt::ForegroundRole:
        if (style && style->foreColor)
            return QBrush(ColourFromValue(*style->foreColor));
        return {};
    case Qt::ToolTipRole:
        if (style && !style->toolTip.isEmpty())
            return style->toolTip;
        return {};
    case PictureRole:
        return hasPicture ? QVariant(style->picture) : QVariant();
    case PictureAlignmentRole:
        return style ? style->pictureAlignment : CellStyle().pictureAlignment;
    default:
        return {};
    }
}

void GridModel::setColumnCount(int columns) {
    beginResetModel();
    columns_.resize(columns);
    header_.resize(columns);
    for (auto& row : rows_)
        row.cells.resize(columns);
    endResetModel();
}

void GridModel::setColumnLayout(int column, int alignmentCode, const NumberFormat& format) {
    columns_[column] = {alignmentCode, format};
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (!rows_.empty())
        emit dataChanged(index(0, column), index(int(rows_.size()) - 1, column));
}

void GridModel::setGridRows(int rows) {
    const int wanted = rows - 1;
    const int current = int(rows_.size());
    if (wanted < current) {
        beginRemoveRows({}, wanted, current - 1);
        rows_.erase(rows_.begin() + wanted, rows_.end());
        endRemoveRows();
    } else if (wanted > current) {
        beginInsertRows({}, current, wanted - 1);
        while (int(rows_.size()) < wanted)
            rows_.push_back(emptyRow());
        endInsertRows();
    }
}

void GridModel::appendRow(const QString& text) {
    GridRow row = emptyRow();
    const auto pieces = QStringView(text).split(u'\t');
    for (qsizetype i = 0; i < pieces.size() && i < qsizetype(row.cells.size()); ++i) {
        if (!pieces[i].isEmpty())
            row.cells[i].value = pieces[i].toString();
    }
    const int at = int(rows_.size());
    beginInsertRows({}, at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void GridModel::removeGridRow(int row) {
    beginRemoveRows({}, row - 1, row - 1);
    rows_.erase(rows_.begin() + (row - 1));
    endRemoveRows();
}

void GridModel::replaceRows(GridRows&& rows) {
    beginResetModel();
    rows_ = std::move(rows);
    for (auto& row : rows_)
        row.cells.resize(columns_.size());
    endResetModel();
}

const GridCell& GridModel::cell(int row, int column) const {
    return row == 0 ? header_[column] : rows_[row - 1].cells[column];
}

GridCell& GridModel::cellAt(int row, int column) {
    return row == 0 ? header_[column] : rows_[row - 1].cells[column];
}

void GridModel::setQuote(int row, const EntryQuote& quote) {
    auto& kept = rows_[row - 1].quote;
    if (!kept)
        kept = std::make_unique<EntryQuote>();
    *kept = quote;
    if (CodeColumn < int(columns_.size()))
        cellChanged(row, CodeColumn);
}

void GridModel::setValue(int row, int column, const QVariant& value) {
    cellAt(row, column).value = value;
    cellChanged(row, column);
}

CellStyle& GridModel::style(int row, int column) {
    auto& style = cellAt(row, column).style;
    if (!style)
        style = std::make_unique<CellStyle>();
    return *style;
}

void GridModel::styleChanged(int row, int column) {
    cellChanged(row, column);
}

void GridModel::cellChanged(int row, int column) {
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else {
        const auto changed = index(row - 1, column);
        emit dataChanged(changed, changed);
    }
}

QString GridModel::shownText(int row, int column) const {
    return cellData(cell(row, column), column, Qt::DisplayRole).toString();
}

void GridModel::setPictureName(const QPixmap& picture, const QString& name) {
    if (picture.isNull())
        return;
    pictureNames_.insert(picture.cacheKey(), name);
    if (!rows_.empty() && !columns_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(columns_.size()) - 1),
                         {Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole});
}

QString GridModel::pictureName(const QPixmap& picture) const {
    return pictureNames_.value(picture.cacheKey());
}
