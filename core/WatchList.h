#pragma once

#include "core/EntryQuote.h"
#include "core/EntryValues.h"
#include "core/KeptQuote.h"
#include "core/ListFile.h"

#include <QString>
#include <QVariant>
#include <deque>
#include <memory>
#include <vector>

// The watch list: its entries in order, each holding one value per column (QString, double, or invalid when
// empty; the code in CodeColumn) and what it knows of its quotes. Entries count from 0; an index or column
// passed in must exist, which the grid that presents the list checks first.
class WatchList {
public:
    explicit WatchList(int columns = 0) : columns_(columns) {}

    int Count() const { return int(entries_.size()); }
    int Columns() const { return columns_; }
    void SetColumns(int columns); // every entry is widened with empty values or cut

    QVariant Value(int entry, int column) const;
    // The value as a double, when it is one; cheaper than Value for a number.
    std::optional<double> Number(int entry, int column) const {
        return entries_[entry].values.NumberAt(column);
    }
    void SetValue(int entry, int column, const QVariant& value);
    // The code as text; a number kept there reads as the grid shows it.
    QString Code(int entry) const;

    // The default for an entry never quoted.
    EntryQuote Quote(int entry) const;
    void SetQuote(int entry, const EntryQuote& quote);

    void Append(ListRow values); // widened with empty values or cut to the columns
    void Remove(int entry);      // the entries after it move up by one
    void Resize(int count);      // cut at the end, or empty entries appended
    // Puts the entries in a new order, each with its values and quotes: order[i] is the entry that goes to
    // place i. An order that is not a rearrangement of all the entries throws InvalidIndexError.
    void Reorder(const std::vector<int>& order);

    // In the list file's format. Atomic: a failed save leaves any earlier file whole. Load throws FileError
    // for data it refuses and then leaves this list as it was.
    void Save(const QString& fileName) const;
    void Load(const QString& fileName, int maxEntries);

private:
    struct Entry {
        // Up to the last value that is not empty, as most entries of a large list hold only their code, or
        // every column once figures came.
        EntryValues values;
        std::unique_ptr<KeptQuote> quote; // most entries in a large list are never asked for
    };
    ListValueAt valueAt() const;
    Entry entryFrom(const ListRow& values) const;
    ListRowSink collectInto(std::deque<Entry>& entries) const;

    int columns_;
    std::deque<Entry> entries_;
};
