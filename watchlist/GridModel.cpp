#include "GridModel.h"

#include "common/Colours.h"
#include "core/Columns.h"
#include "core/ListSort.h"
#include "watchlist/AlignmentCode.h"
#include "watchlist/CodeNote.h"
#include "watchlist/NoteToolTip.h"

#include <QBrush>
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t StaleColour = 0x808080; // grey

} // namespace

int GridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : list_.Count();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // Old figures show by their code drawn grey.
    if (role == Qt::ForegroundRole && index.column() == CodeColumn && list_.Quote(index.row()).stale) {
        return QBrush(ColourFromValue(StaleColour));
    }
    return cellData(index.row() + 1, index.column(), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) {
        return {};
    }
    const QVariant shown = cellData(0, section, role == Qt::DecorationRole ? int(PictureRole) : role);
    // What the arrow on the heading shows the eye, a screen reader says.
    if (role == Qt::AccessibleDescriptionRole && section == sortColumn_) {
        const QString mark = sortDescending_ ? QCoreApplication::translate("WatchList", "sorted descending")
                                             : QCoreApplication::translate("WatchList", "sorted ascending");
        const QString other = shown.toString();
        return other.isEmpty() ? mark : other + u' ' + mark;
    }
    return shown;
}

QVariant GridModel::cellData(int row, int column, int role) const {
    const QVariant cellValue = value(row, column);
    switch (role) {
    case Qt::DisplayRole:
        return cellValue.typeId() == QMetaType::Double ? columns_[column].format.Apply(cellValue.toDouble())
                                                       : cellValue.toString();
    case Qt::AccessibleTextRole: {
        const QString shown = cellData(row, column, Qt::DisplayRole).toString();
        const QPixmap shownPicture = picture(row, column);
        return shown.isEmpty() && !shownPicture.isNull() ? pictureName(shownPicture) : shown;
    }
    case Qt::AccessibleDescriptionRole: {
        // What the eye gets from the picture and the tooltip, a screen reader gets here.
        QStringList parts;
        if (const QPixmap shownPicture = picture(row, column); !shownPicture.isNull()) {
            parts << pictureName(shownPicture);
        }
        if (const QString notes = toolTip(row, column); !notes.isEmpty()) {
            parts << notes;
        }
        return parts.join(u' ');
    }
    case Qt::TextAlignmentRole:
        return int(TextAlignment(columns_[column].alignmentCode, cellValue.typeId() == QMetaType::Double));
    case Qt::ForegroundRole:
        if (const auto colour = foreColor(row, column)) {
            return QBrush(ColourFromValue(*colour));
        }
        return {};
    case Qt::ToolTipRole:
        // The note stays plain where it is kept; only what the tooltip shows is made safe to show.
        if (const QString notes = toolTip(row, column); !notes.isEmpty()) {
            return NoteToolTip(notes);
        }
        return {};
    case PictureRole: {
        const QPixmap shownPicture = picture(row, column);
        return shownPicture.isNull() ? QVariant() : QVariant(shownPicture);
    }
    case PictureAlignmentRole:
        return pictureAlignment(row, column);
    default:
        return {};
    }
}

EntryLook GridModel::entryLook(int row, int column) const {
    return row == 0 ? EntryLook() : LookOf(list_.Quote(row - 1), column, lookPictures_);
}

const GridModel::Column* GridModel::rowsColumn(int row, int column) const {
    return row == 0 ? nullptr : &columns_[column];
}

QPixmap GridModel::picture(int row, int column) const {
    if (auto shown = entryLook(row, column).picture) {
        return *shown;
    }
    if (const CellStyle* style = styleAt(row, column)) {
        return style->picture;
    }
    const Column* rows = rowsColumn(row, column);
    return rows ? rows->picture : QPixmap();
}

int GridModel::pictureAlignment(int row, int column) const {
    if (const auto shown = entryLook(row, column).pictureAlignment) {
        return *shown;
    }
    if (const CellStyle* style = styleAt(row, column)) {
        return style->pictureAlignment;
    }
    const Column* rows = rowsColumn(row, column);
    return rows ? rows->pictureAlignment : CellStyle().pictureAlignment;
}

std::optional<std::uint32_t> GridModel::foreColor(int row, int column) const {
    if (const auto shown = entryLook(row, column).foreColor) {
        return shown;
    }
    const CellStyle* style = styleAt(row, column);
    return style ? style->foreColor : std::nullopt;
}

QString GridModel::toolTip(int row, int column) const {
    if (row > 0 && column == CodeColumn) {
        // Worked out when asked, so an entry keeps its notes' facts and never their words.
        if (QString notes = EntryNote(list_.Quote(row - 1), QDate::currentDate()); !notes.isEmpty()) {
            return notes;
        }
    }
    const CellStyle* style = styleAt(row, column);
    return style ? style->toolTip : QString();
}

void GridModel::setLookPictures(const LookPictures& pictures) {
    lookPictures_ = pictures;
    if (list_.Count() > 0 && !columns_.empty()) {
        emit dataChanged(index(0, 0), index(list_.Count() - 1, int(columns_.size()) - 1));
    }
}

void GridModel::setColumnPicture(int column, const QPixmap& picture, int alignmentCode) {
    Column& rows = columns_[column];
    if (rows.picture.cacheKey() == picture.cacheKey() && rows.pictureAlignment == alignmentCode) {
        return;
    }
    rows.picture = picture;
    rows.pictureAlignment = alignmentCode;
    if (list_.Count() > 0) {
        emit dataChanged(index(0, column), index(list_.Count() - 1, column));
    }
}

void GridModel::setAlertLine(int row, const QString& line) {
    if (list_.Quote(row - 1).alertLine == line) {
        return;
    }
    EntryQuote quote = list_.Quote(row - 1);
    quote.alertLine = line;
    setQuote(row, quote);
}

void GridModel::setColumnCount(int columns) {
    beginResetModel();
    columns_.resize(columns);
    header_.resize(columns);
    headerStyles_.resize(columns);
    list_.SetColumns(columns);
    for (RowStyles& row : styles_) {
        if (!row.empty()) {
            row.resize(columns);
        }
    }
    endResetModel();
}

void GridModel::setColumnLayout(int column, int alignmentCode, const NumberFormat& format) {
    columns_[column].alignmentCode = alignmentCode;
    columns_[column].format = format;
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (list_.Count() > 0) {
        emit dataChanged(index(0, column), index(list_.Count() - 1, column));
    }
}

void GridModel::setGridRows(int rows) {
    const int wanted = rows - 1;
    const int current = list_.Count();
    if (wanted > current) {
        clearSortMark();
    }
    if (wanted < current) {
        beginRemoveRows({}, wanted, current - 1);
        list_.Resize(wanted);
        styles_.resize(wanted);
        endRemoveRows();
    } else if (wanted > current) {
        beginInsertRows({}, current, wanted - 1);
        list_.Resize(wanted);
        styles_.resize(wanted);
        endInsertRows();
    }
}

void GridModel::appendRow(const QString& text) {
    const auto pieces = QStringView(text).split(u'\t');
    // As many values as there are pieces: the list widens the entry to its columns.
    ListRow values(std::min(std::size_t(pieces.size()), columns_.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!pieces[qsizetype(i)].isEmpty()) {
            values[i] = pieces[qsizetype(i)].toString();
        }
    }
    const int at = list_.Count();
    clearSortMark();
    beginInsertRows({}, at, at);
    list_.Append(std::move(values));
    styles_.emplace_back();
    endInsertRows();
}

void GridModel::removeGridRow(int row) {
    beginRemoveRows({}, row - 1, row - 1);
    list_.Remove(row - 1);
    // The styles go with their entry; otherwise every row below would show its upper neighbour's
    // picture and colours.
    styles_.erase(styles_.begin() + (row - 1));
    endRemoveRows();
}

void GridModel::replaceList(WatchList&& list) {
    clearSortMark();
    beginResetModel();
    list_ = std::move(list);
    // Brings the new list to the grid's present column count, whatever width it came with.
    list_.SetColumns(int(columns_.size()));
    styles_ = std::deque<RowStyles>(list_.Count());
    endResetModel();
}

void GridModel::setQuote(int row, const EntryQuote& quote) {
    list_.SetQuote(row - 1, quote);
    rowChanged(row);
}

QVariant GridModel::value(int row, int column) const {
    return row == 0 ? header_[column] : list_.Value(row - 1, column);
}

void GridModel::setValue(int row, int column, const QVariant& value) {
    if (row == 0) {
        header_[column] = value;
    } else {
        storeValue(row, column, value);
    }
    cellChanged(row, column);
}

void GridModel::setValues(int row, int firstColumn, const QVariantList& values) {
    if (values.isEmpty()) {
        return;
    }
    for (qsizetype offset = 0; offset < values.size(); ++offset) {
        storeValue(row, firstColumn + int(offset), values[offset]);
    }
    emit dataChanged(index(row - 1, firstColumn), index(row - 1, firstColumn + int(values.size()) - 1));
}

void GridModel::storeValue(int row, int column, const QVariant& value) {
    if (column == sortColumn_ && list_.Value(row - 1, column) != value) {
        clearSortMark();
    }
    list_.SetValue(row - 1, column, value);
}

void GridModel::sortBy(int column, bool descending) {
    const std::vector<int> order = SortedOrder(list_, column, descending);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Whatever follows a row (the cell last acted on, the current cell) follows its entry to its new place.
    std::vector<int> placeOf(order.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        placeOf[order[place]] = int(place);
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after << (index.isValid() ? this->index(placeOf[index.row()], index.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);

    list_.Reorder(order);
    std::deque<RowStyles> styles;
    for (const int entry : order) {
        styles.push_back(std::move(styles_[entry]));
    }
    styles_ = std::move(styles);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);

    const int previous = std::exchange(sortColumn_, column);
    sortDescending_ = descending;
    if (previous >= 0 && previous != column) {
        emit headerDataChanged(Qt::Horizontal, previous, previous);
    }
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit sortMarkChanged();
}

void GridModel::clearSortMark() {
    if (sortColumn_ < 0) {
        return;
    }
    const int previous = std::exchange(sortColumn_, -1);
    emit headerDataChanged(Qt::Horizontal, previous, previous);
    emit sortMarkChanged();
}

const CellStyle* GridModel::styleAt(int row, int column) const {
    const RowStyles& styles = stylesOf(row);
    return column < int(styles.size()) ? styles[column].get() : nullptr;
}

CellStyle& GridModel::style(int row, int column) {
    RowStyles& styles = stylesOf(row);
    if (styles.size() < columns_.size()) {
        styles.resize(columns_.size());
    }
    auto& style = styles[column];
    if (!style) {
        style = std::make_unique<CellStyle>();
        if (const Column* rows = rowsColumn(row, column)) {
            style->picture = rows->picture;
            style->pictureAlignment = rows->pictureAlignment;
        }
    }
    return *style;
}

void GridModel::styleChanged(int row, int column) {
    cellChanged(row, column);
}

void GridModel::cellChanged(int row, int column) {
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else {
        // The cell was just written, so it is in the table: no need to ask the counts again.
        const QModelIndex changed = createIndex(row - 1, column);
        emit dataChanged(changed, changed);
    }
}

// The quote gives the code, change and move cells their look.
void GridModel::rowChanged(int row) {
    if (!columns_.empty()) {
        emit dataChanged(index(row - 1, 0), index(row - 1, int(columns_.size()) - 1));
    }
}

QString GridModel::shownText(int row, int column) const {
    return cellData(row, column, Qt::DisplayRole).toString();
}

void GridModel::setPictureName(const QPixmap& picture, const QString& name) {
    if (picture.isNull()) {
        return;
    }
    pictureNames_.insert(picture.cacheKey(), name);
    if (list_.Count() > 0 && !columns_.empty()) {
        emit dataChanged(index(0, 0), index(list_.Count() - 1, int(columns_.size()) - 1),
                         {Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole});
    }
}

QString GridModel::pictureName(const QPixmap& picture) const {
    return pictureNames_.value(picture.cacheKey());
}
