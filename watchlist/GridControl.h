#pragma once

#include "core/EntryQuote.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <memory>

class GridModel;
class WatchList;

// The grid that presents the watch list: the values and quotes are the list's, the pictures, colours and
// tooltips the grid's own. Rows count from 0 and row 0 is the header row; grid row r (r >= 1) is entry r - 1
// and view row r - 1. An operation on a row or column that does not exist throws InvalidIndexError; a value
// of the wrong kind for a property throws ConversionError; a row past MaxRows throws OverflowError. The right
// mouse button, the Menu key and Shift+F10 ask for a context menu through customContextMenuRequested, with a
// point in the viewport's coordinates (for the keyboard, the current cell's centre).
// A row's arrow, colours, bell and notes come from its entry's quote instead; GridModel::picture tells
// which shows where a cell has a style of its own too.
class GridControl : public QTableView {
    Q_OBJECT
public:
    // What a cell property call reads or writes.
    enum CellProperty {
        CellValue = 0,   // text (QString) or number (double); read gives the text as shown
        CellPicture = 3, // QPixmap; an empty QVariant removes the picture
        CellPictureAlignment =
            4,             // int GridAlignment code, as for columns but general; unset or others left-centre
        CellForeColor = 7, // colour value (uint, blue-green-red or system colour); unset reads window text
    };

    // Header row plus 32767 entries: row indexes stay 16-bit.
    static constexpr int MaxRows = 32768;

    explicit GridControl(QWidget* parent = nullptr);
    ~GridControl() override;

    // Layout, set once by the window: header text, width in twips, alignment code, number format ("" none).
    void SetColumnCount(int columns);
    void SetColumnLayout(int column, const QString& header, int widthTwips, int alignmentCode,
                         const QString& numberFormat);
    int Cols() const;

    // The name a screen reader gives a picture: the text of a cell that shows only that picture, and the
    // description of any cell showing it. Pictures are told apart by QPixmap::cacheKey, so pass copies of the
    // named pixmap.
    void SetPictureName(const QPixmap& picture, const QString& name);

    // The picture every data row shows in the column, placed by an alignment code as CellPictureAlignment
    // takes it, held once for all the rows there are and will be; an empty picture takes it away. A cell's
    // own picture, place, colour or tooltip set later starts from this picture and place.
    void SetColumnPicture(int column, const QPixmap& picture, int alignmentCode);

    // The pictures a row's look is drawn with: the change's arrows and the bell of a fired alert.
    void SetRowPictures(const QPixmap& up, const QPixmap& down, const QPixmap& bell);

    int Rows() const;                  // header row included
    void SetRows(int rows);            // 1 leaves only the header row; more appends empty rows
    void AddItem(const QString& text); // a new last row, split at tabs into cells from column 0 on
    void
    RemoveItem(int row); // the rows below move up by one; the header row stays; the focus keeps its place

    QVariant Cell(CellProperty property, int row, int column) const;
    void SetCell(CellProperty property, int row, int column, const QVariant& value);
    // The values into consecutive cells of a data row from firstColumn on, each as SetCell(CellValue, ...)
    // takes it, told to the view as one change. Throws as SetCell does, before writing any.
    void SetValues(int row, int firstColumn, const QVariantList& values);
    QString TextMatrix(int row, int column) const { return Cell(CellValue, row, column).toString(); }
    QVariant Value(int row, int column) const; // the stored value: QString, double, or invalid when empty
    // Shown when the pointer rests on the cell, as plain text one line a note, and read out as its accessible
    // description; empty text removes it. Not kept in the list file.
    void SetCellToolTip(int row, int column, const QString& text);
    QString CellToolTip(int row, int column) const;
    // Data of the program's own that stays with the cell as rows come and go. Not kept in the list file.
    QVariant CellData(int row, int column) const;
    void SetCellData(int row, int column, const QVariant& data);

    // The list the grid presents: entry e is grid row e + 1.
    const WatchList& List() const;

    // Whether row is an entry: a data row that is there. The header row is none.
    bool HasEntry(int row) const;
    // An entry's quote state; the default for an entry never quoted. A stale entry's code is drawn grey.
    // Both throw InvalidIndexError for a row that is no entry.
    EntryQuote Quote(int row) const;
    void SetQuote(int row, const EntryQuote& quote);
    // An alert of the row's code fired: the bell shows beside the code and the code's note ends with line,
    // through later quotes; empty text takes both away. Neither is kept in the list file. Both throw
    // InvalidIndexError for a row that is no entry.
    void SetAlertLine(int row, const QString& line);
    QString AlertLine(int row) const;

    // The cell last clicked, or column 0 of the row where Delete was pressed. It follows its row when rows
    // above it go; once its own row is gone, or the rows are replaced, there is none.
    int Col() const; // column of the cell the user acted on, -1 when none
    int Row() const; // row of that cell, -1 when none

    void SaveGrid(const QString& fileName) const; // atomic; throws FileError
    void LoadGrid(const QString& fileName);       // all or nothing; throws FileError

    // What a click on a column's heading does: orders the list by that column, ascending first and
    // descending when it is clicked again while its order holds (see GridModel::sortBy). The picture
    // column's heading, a column that does not exist, and any heading while a refresh runs do nothing.
    void SortByColumn(int column);
    int SortColumn() const; // the column whose order holds, -1 when none
    bool SortDescending() const;
    // Whether a heading would sort now: no refresh runs.
    bool CanSort() const { return refreshes_ == 0; }

    // Held by each refresh for its life: a refresh addresses rows by index, so while one runs the rows keep
    // their places. Harmless when the grid goes first.
    class RefreshHold {
    public:
        explicit RefreshHold(GridControl* grid);
        ~RefreshHold();
        RefreshHold(const RefreshHold&) = delete;
        RefreshHold& operator=(const RefreshHold&) = delete;

    private:
        QPointer<GridControl> grid_;
    };

signals:
    void Click(); // the user clicked a cell; Row() and Col() tell which
    // The user double-clicked the cell the first click acted on, which is still there; Row() and Col() tell
    // which.
    void DblClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void checkCell(int row, int column) const;
    void showSortMark();
    void askForMenu();
    void checkEntry(int row) const;
    void actOn(const QModelIndex& index);
    void fitRowHeight();

    std::unique_ptr<GridModel> model_;
    // Follows its row as rows above it come and go; invalid once that row is gone.
    QPersistentModelIndex actedOn_;
    // Between the second press of a double-click and its release.
    bool secondClickHeld_ = false;
    int refreshes_ = 0;
};
