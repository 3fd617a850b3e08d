#include "GridControl.h"

#include "common/Colours.h"
#include "common/Errors.h"
#include "common/Twips.h"
#include "core/Columns.h"
#include "core/WatchList.h"
#include "watchlist/GridDelegate.h"
#include "watchlist/GridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// The delete picture is 19 pixels high; a row leaves it a line of room.
constexpr int SmallestRowHeight = 20;

// Goes by the stored type, not by what the content could convert to: the text "12" is no number
// and stays text, and a bool, absent from the list, ends up as the text "true" or "false".
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A cell holds a double, a non-empty text, or nothing.
QVariant cellValue(const QVariant& value) {
    if (!value.isValid()) {
        return {};
    }
    // A price, the most common value, is a double already.
    if (value.typeId() == QMetaType::Double) {
        return value;
    }
    if (isNumber(value)) {
        return value.toDouble();
    }
    if (!value.canConvert<QString>()) {
        throw ConversionError("a cell value must be a number or a text");
    }
    const QString text = value.toString();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QPixmap cellPicture(const QVariant& value) {
    if (!value.isValid()) {
        return {};
    }
    if (value.metaType() != QMetaType::fromType<QPixmap>()) {
        throw ConversionError("a cell picture must be a QPixmap");
    }
    return value.value<QPixmap>();
}

int alignmentCode(const QVariant& value) {
    bool ok = false;
    const int code = value.toInt(&ok);
    if (!ok) {
        throw ConversionError("an alignment code must be a whole number");
    }
    return code;
}

// Colour values arrive as unsigned or, the way 32-bit callers write system colours, as negative numbers.
std::uint32_t colourValue(const QVariant& value) {
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max()) {
        throw ConversionError("a colour must be a 32-bit value");
    }
    return std::uint32_t(number);
}

} // namespace

GridControl::GridControl(QWidget* parent) : QTableView(parent), model_(std::make_unique<GridModel>()) {
    setModel(model_.get());
    // A view does not take ownership of its delegate, so the grid is made its parent.
    setItemDelegate(new GridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Designed widths and heights hold even where they are below the style's minimum.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    // The user cannot edit in place; cell values change through the grid's own methods.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setWordWrap(false);
    // Tab leaves the grid, so keyboard users are not trapped in it.
    setTabKeyNavigation(false);
    connect(this, &QAbstractItemView::clicked, this, &GridControl::actOn);
    horizontalHeader()->setSectionsClickable(true);
    // The header flips its own arrow on a click; the model's mark is the one that counts, and is put back.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        SortByColumn(column);
        // Needed even when SortByColumn ignored the click, because the model then sends no
        // sortMarkChanged and the header would keep the arrow it flipped itself.
        showSortMark();
    });
    // The mark also goes away without a click, for instance when a value in the sorted column
    // changes.
    connect(model_.get(), &GridModel::sortMarkChanged, this, &GridControl::showSortMark);
    setContextMenuPolicy(Qt::CustomContextMenu);
    fitRowHeight();
}

GridControl::~GridControl() {
    // model_ is a member and dies before the QTableView base does, so the view lets go of it while
    // it still exists.
    setModel(nullptr);
}

void GridControl::SetColumnCount(int columns) {
    if (columns < 0) {
        throw InvalidIndexError("a grid cannot have a negative number of columns");
    }
    model_->setColumnCount(columns);
}

void GridControl::SetColumnLayout(int column, const QString& header, int widthTwips, int alignmentCode,
                                  const QString& numberFormat) {
    // Row 0 is always there, so this in effect checks the column alone.
    checkCell(0, column);
    const NumberFormat format(numberFormat);
    model_->setValue(0, column, cellValue(header));
    model_->setColumnLayout(column, alignmentCode, format);
    setColumnWidth(column, std::max(0, PixelsFromTwips(widthTwips)));
}

int GridControl::Cols() const {
    return model_->columnCount();
}

void GridControl::SetPictureName(const QPixmap& picture, const QString& name) {
    model_->setPictureName(picture, name);
}

void GridControl::SetColumnPicture(int column, const QPixmap& picture, int alignmentCode) {
    checkCell(0, column);
    model_->setColumnPicture(column, picture, alignmentCode);
}

void GridControl::SetRowPictures(const QPixmap& up, const QPixmap& down, const QPixmap& bell) {
    model_->setLookPictures({up, down, bell});
}

int GridControl::Rows() const {
    return model_->gridRows();
}

void GridControl::SetRows(int rows) {
    if (rows < 1) {
        throw InvalidIndexError("the header row cannot be removed");
    }
    if (rows > MaxRows) {
        throw OverflowError("a grid holds at most 32767 data rows");
    }
    model_->setGridRows(rows);
}

void GridControl::AddItem(const QString& text) {
    if (Rows() >= MaxRows) {
        throw OverflowError("a grid holds at most 32767 data rows");
    }
    model_->appendRow(text);
}

void GridControl::RemoveItem(int row) {
    if (row < 1 || row >= Rows()) {
        throw InvalidIndexError("no data row " + std::to_string(row));
    }
    const QModelIndex current = currentIndex();
    const bool focusOnRow = current.isValid() && current.row() == row - 1;
    model_->removeGridRow(row);
    // The focus stays at the same place, on the row that moved up or, at the end, on the new last row.
    if (focusOnRow && model_->rowCount() > 0) {
        setCurrentIndex(model_->index(std::min(row - 1, model_->rowCount() - 1), current.column()));
    }
}

QVariant GridControl::Cell(CellProperty property, int row, int column) const {
    checkCell(row, column);
    switch (property) {
    case CellValue:
        return model_->shownText(row, column);
    case CellPicture:
        return model_->picture(row, column);
    case CellPictureAlignment:
        return model_->pictureAlignment(row, column);
    case CellForeColor:
        return model_->foreColor(row, column).value_or(ColourValue::WindowText);
    }
    throw InvalidIndexError("no cell property " + std::to_string(property));
}

void GridControl::SetCell(CellProperty property, int row, int column, const QVariant& value) {
    checkCell(row, column);
    switch (property) {
    case CellValue:
        // The model announces a new value itself, so this case returns without reaching
        // styleChanged.
        model_->setValue(row, column, cellValue(value));
        return;
    case CellPicture: {
        // Converted before style() is called, here and in the two cases below: style() creates a
        // missing style, and a refused value must leave the cell as it was.
        const QPixmap picture = cellPicture(value);
        model_->style(row, column).picture = picture;
        break;
    }
    case CellPictureAlignment: {
        const int code = alignmentCode(value);
        model_->style(row, column).pictureAlignment = code;
        break;
    }
    case CellForeColor: {
        const auto colour = colourValue(value);
        model_->style(row, column).foreColor = colour;
        break;
    }
    default:
        throw InvalidIndexError("no cell property " + std::to_string(property));
    }
    model_->styleChanged(row, column);
}

void GridControl::SetValues(int row, int firstColumn, const QVariantList& values) {
    checkEntry(row);
    if (values.isEmpty()) {
        return;
    }
    checkCell(row, firstColumn);
    checkCell(row, firstColumn + int(values.size()) - 1);
    QVariantList cells;
    cells.reserve(values.size());
    for (const QVariant& value : values) {
        cells << cellValue(value);
    }
    model_->setValues(row, firstColumn, cells);
}

QVariant GridControl::Value(int row, int column) const {
    checkCell(row, column);
    return model_->value(row, column);
}

void GridControl::SetCellToolTip(int row, int column, const QString& text) {
    checkCell(row, column);
    model_->style(row, column).toolTip = text;
    model_->styleChanged(row, column);
}

QString GridControl::CellToolTip(int row, int column) const {
    checkCell(row, column);
    return model_->toolTip(row, column);
}

QVariant GridControl::CellData(int row, int column) const {
    checkCell(row, column);
    const CellStyle* style = model_->styleAt(row, column);
    return style ? style->data : QVariant();
}

void GridControl::SetCellData(int row, int column, const QVariant& data) {
    checkCell(row, column);
    // No change is announced, because none of the roles the model answers shows this data.
    model_->style(row, column).data = data;
}

bool GridControl::HasEntry(int row) const {
    return row >= 1 && row < Rows();
}

EntryQuote GridControl::Quote(int row) const {
    checkEntry(row);
    return model_->list().Quote(row - 1);
}

void GridControl::SetQuote(int row, const EntryQuote& quote) {
    checkEntry(row);
    model_->setQuote(row, quote);
}

void GridControl::SetAlertLine(int row, const QString& line) {
    checkEntry(row);
    model_->setAlertLine(row, line);
}

QString GridControl::AlertLine(int row) const {
    checkEntry(row);
    return model_->list().Quote(row - 1).alertLine;
}

int GridControl::Col() const {
    return actedOn_.isValid() ? actedOn_.column() : -1;
}

int GridControl::Row() const {
    return actedOn_.isValid() ? actedOn_.row() + 1 : -1;
}

const WatchList& GridControl::List() const {
    return model_->list();
}

void GridControl::SaveGrid(const QString& fileName) const {
    model_->list().Save(fileName);
}

void GridControl::LoadGrid(const QString& fileName) {
    // The file is read into a separate list, so a Load that throws leaves the present one in
    // place. The limit is MaxRows - 1 because the file's rows do not include the header row.
    // Replacing the list resets the model, which also invalidates actedOn_.
    WatchList loaded(Cols());
    loaded.Load(fileName, MaxRows - 1);
    model_->replaceList(std::move(loaded));
}

void GridControl::SortByColumn(int column) {
    if (!CanSort() || column == DeleteColumn || column < 0 || column >= Cols()) {
        return;
    }
    const bool again = model_->sortColumn() == column && !model_->sortDescending();
    model_->sortBy(column, again);
}

int GridControl::SortColumn() const {
    return model_->sortColumn();
}

bool GridControl::SortDescending() const {
    return model_->sortDescending();
}

GridControl::RefreshHold::RefreshHold(GridControl* grid) : grid_(grid) {
    if (grid_) {
        ++grid_->refreshes_;
    }
}

GridControl::RefreshHold::~RefreshHold() {
    if (grid_) {
        --grid_->refreshes_;
    }
}

void GridControl::showSortMark() {
    QHeaderView& header = *horizontalHeader();
    const int column = model_->sortColumn();
    header.setSortIndicatorShown(column >= 0);
    if (column >= 0) {
        header.setSortIndicator(column, model_->sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

// The keyboard's way to the context menu, where the platform does not turn the key into a menu request
// itself; the menu opens on the current cell.
void GridControl::askForMenu() {
    const QModelIndex current = currentIndex();
    // With no current cell the menu opens near the viewport's top left corner.
    const QPoint at = current.isValid() ? visualRect(current).center() : QPoint(1, 1);
    emit customContextMenuRequested(at);
}

void GridControl::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so that a key pressed on the keypad counts as unmodified.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        askForMenu();
        event->accept();
        return;
    }
    // Delete acts on the row as a click on its delete picture does, from whichever cell has the focus.
    const bool plainKey = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Delete && plainKey && currentIndex().isValid()) {
        // The cell recorded is the one in column 0, whichever column has the focus, so Col() reads
        // 0 in the Click handler.
        actOn(model_->index(currentIndex().row(), 0));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// The second press of a double-click lands on whatever moved under the pointer after the first: it clicks
// nothing, and neither does its release. It is a double-click only on the very cell the first click acted
// on; a first click that removed its row leaves none.
void GridControl::mouseDoubleClickEvent(QMouseEvent* event) {
    secondClickHeld_ = true;
    // The base class is not called, so the second press neither selects a cell nor starts a click
    // of its own.
    event->accept();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && actedOn_ == index) {
        emit DblClick();
    }
}

void GridControl::mouseReleaseEvent(QMouseEvent* event) {
    // Reads and clears the flag in one step, so exactly one release is swallowed and the next
    // ordinary click works again.
    if (std::exchange(secondClickHeld_, false)) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void GridControl::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitRowHeight();
    }
}

void GridControl::checkEntry(int row) const {
    if (!HasEntry(row)) {
        throw InvalidIndexError("no entry at row " + std::to_string(row));
    }
}

void GridControl::checkCell(int row, int column) const {
    if (row < 0 || row >= Rows() || column < 0 || column >= Cols()) {
        throw InvalidIndexError("no cell at row " + std::to_string(row) + ", column " +
                                std::to_string(column));
    }
}

void GridControl::actOn(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    actedOn_ = index;
    emit Click();
}

void GridControl::fitRowHeight() {
    // Six pixels are added to the font's height, with SmallestRowHeight as the floor: a height of
    // 12 gives 18 and so 20, a height of 16 gives 22.
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height() + 6, SmallestRowHeight));
}
