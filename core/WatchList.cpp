#include "WatchList.h"

#include "common/Errors.h"
#include "common/NumberText.h"
#include "core/Columns.h"

#include <algorithm>
#include <utility>

void WatchList::SetColumns(int columns) {
    columns_ = columns;
    for (Entry& entry : entries_) {
        if (int(entry.values.size()) > columns) {
            entry.values.resize(columns);
        }
    }
}

const QVariant& WatchList::Value(int entry, int column) const {
    static const QVariant empty;
    const ListRow& values = entries_[entry].values;
    return column < int(values.size()) ? values[column] : empty;
}

void WatchList::SetValue(int entry, int column, QVariant value) {
    ListRow& values = entries_[entry].values;
    if (column >= int(values.size())) {
        if (!value.isValid()) {
            return;
        }
        // A row that takes figures takes them all; room for all at once spares a move each.
        values.reserve(columns_);
        values.resize(column + 1);
    }
    values[column] = std::move(value);
}

QString WatchList::Code(int entry) const {
    if (columns_ <= CodeColumn) {
        return {};
    }
    const QVariant& code = Value(entry, CodeColumn);
    return code.typeId() == QMetaType::Double ? NumberToText(code.toDouble()) : code.toString();
}

const EntryQuote& WatchList::Quote(int entry) const {
    static const EntryQuote neverQuoted;
    const auto& quote = entries_[entry].quote;
    return quote ? *quote : neverQuoted;
}

void WatchList::SetQuote(int entry, const EntryQuote& quote) {
    auto& kept = entries_[entry].quote;
    if (kept) {
        *kept = quote;
    } else {
        kept = std::make_unique<EntryQuote>(quote);
    }
}

void WatchList::Append(ListRow values) {
    entries_.push_back(entryFrom(std::move(values)));
}

void WatchList::Remove(int entry) {
    entries_.erase(entries_.begin() + entry);
}

void WatchList::Resize(int count) {
    if (count < Count()) {
        entries_.erase(entries_.begin() + count, entries_.end());
        return;
    }
    while (Count() < count) {
        entries_.push_back(entryFrom({}));
    }
}

void WatchList::Reorder(const std::vector<int>& order) {
    if (int(order.size()) != Count()) {
        throw InvalidIndexError("an order must name every entry once");
    }
    std::vector<bool> placed(order.size(), false);
    for (const int entry : order) {
        if (entry < 0 || entry >= Count() || placed[entry]) {
            throw InvalidIndexError("an order must name every entry once");
        }
        placed[entry] = true;
    }
    std::deque<Entry> reordered;
    for (const int entry : order) {
        reordered.push_back(std::move(entries_[entry]));
    }
    entries_ = std::move(reordered);
}

void WatchList::Save(const QString& fileName) const {
    SaveListFile(fileName, Count(), columns_, valueAt());
}

void WatchList::Load(const QString& fileName, int maxEntries) {
    std::deque<Entry> loaded;
    LoadListFile(fileName, columns_, maxEntries, collectInto(loaded));
    entries_ = std::move(loaded);
}

ListValueAt WatchList::valueAt() const {
    return [this](int entry, int column) -> const QVariant& { return Value(entry, column); };
}

WatchList::Entry WatchList::entryFrom(ListRow values) const {
    auto kept = std::min(values.size(), std::size_t(columns_));
    while (kept > 0 && !values[kept - 1].isValid()) {
        --kept;
    }
    values.resize(kept);
    values.shrink_to_fit();
    return {std::move(values), nullptr};
}

ListRowSink WatchList::collectInto(std::deque<Entry>& entries) const {
    return [this, &entries](ListRow& values) { entries.push_back(entryFrom(std::move(values))); };
}
