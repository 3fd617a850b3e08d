#pragma once

#include "common/MessageSeam.h"

#include <QPixmap>
#include <QStringList>
#include <functional>

class ExchangeCatalogue;
class GridControl;
class QComboBox;
class QLineEdit;

// How many decimals the price columns show: the columns' own two at most, or as many as the number needs to
// be exact, up to eight (a currency pair at 1.0436, a penny share at 0.0345, a coin at 0.00001234). Volume
// keeps its format.
enum class PriceDecimals { Column, AsNeeded };

// The watch list's ten columns: headers, widths, alignments, number formats, and the grid's font.
void SetUpWatchListGrid(GridControl& grid, PriceDecimals decimals = PriceDecimals::Column);

// The names a screen reader gives the change column's arrows.
void NameArrowPictures(GridControl& grid, const QPixmap& upPicture, const QPixmap& downPicture);

// "Quote It": checks the typed code and the chosen exchange (telling the user what is missing), appends the
// qualified code with the delete picture, clears the inputs and runs the refresh. A step that fails ends the
// add silently, keeping what the steps before it did; a full list takes no further entry.
void AddEntry(QLineEdit& txtCode, QComboBox& cmbExchange, GridControl& grid,
              const ExchangeCatalogue& catalogue, const QPixmap& deletePicture,
              const ShowMessage& showMessage, const std::function<void()>& refresh);

// Appends each code as an entry with the delete picture, as "Quote It" does, without a refresh. Codes past
// the list's room are not added.
void AppendCodes(GridControl& grid, const QStringList& codes, const QPixmap& deletePicture);

// The grid's Click: a click on a data row's delete picture (column 0) removes that row.
void RemoveEntry(GridControl& grid);

// Gives every data row the delete picture in column 0, those added later too.
void PutDeletePictures(GridControl& grid, const QPixmap& deletePicture);
