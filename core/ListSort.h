#pragma once

#include <QVariant>
#include <optional>
#include <vector>

class WatchList;

// The percentage a move cell holds: its number, or its text ("-4.762 %", with the user's decimal separator
// or ".") read as a number. None for an empty cell or a text that holds no number.
std::optional<double> MoveValue(const QVariant& cell);

// The entries in the order of one column, as indexes into the list: codes by their text without regard to
// case, figures as numbers, the move by its value. Descending reverses that, but in both directions a text
// where a figure belongs comes after the numbers and an empty cell comes last; entries that compare equal
// keep their order. The column must be one of the list's.
std::vector<int> SortedOrder(const WatchList& list, int column, bool descending);
