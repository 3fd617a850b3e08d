#include "WatchList.h"

#include "common/Errors.h"
#include "common/NumberText.h"
#include "core/Columns.h"

#include <algorithm>
#include <utility>

void WatchList::SetColumns(int columns) {
    columns_ = columns;
    for (Entry& entry : entries_) {
        if (entry.values.Size() > columns) {
            entry.values.Resize(columns);
        }
    }
}

QVariant WatchList::Value(int entry, int column) const {
    return entries_[entry].values.At(column);
}

void WatchList::SetValue(int entry, int column, const QVariant& value) {
    // A row made by its first value takes every column at once: its figures follow, and growing it for them
    // would copy it again.
    entries_[entry].values.Set(column, value, columns_);
}

QString WatchList::Code(int entry) const {
    if (columns_ <= CodeColumn) {
        return {};
    }
    // A code is nearly always a text: read in place, without a variant around it.
    if (const QString* text = entries_[entry].values.TextAt(CodeColumn)) {
        return *text;
    }
    const QVariant code = Value(entry, CodeColumn);
    return code.typeId() == QMetaType::Double ? NumberToText(code.toDouble()) : code.toString();
}

EntryQuote WatchList::Quote(int entry) const {
    const auto& kept = entries_[entry].quote;
    return kept ? kept->Quote() : EntryQuote();
}

void WatchList::SetQuote(int entry, const EntryQuote& quote) {
    auto& kept = entries_[entry].quote;
    if (kept) {
        *kept = KeptQuote(quote);
    } else {
        kept = std::make_unique<KeptQuote>(quote);
    }
}

void WatchList::Append(ListRow values) {
    entries_.push_back(entryFrom(values));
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
    // Rows are gathered aside, so an exception from LoadListFile never touches entries_. The
    // loaded entries start without quotes.
    std::deque<Entry> loaded;
    LoadListFile(fileName, columns_, maxEntries, collectInto(loaded));
    entries_ = std::move(loaded);
}

ListValueAt WatchList::valueAt() const {
    // The writer is done with each value before it asks for the next, so one copy at a time will do.
    return [this, value = QVariant()](int entry, int column) mutable -> const QVariant& {
        entries_[entry].values.ReadInto(column, value);
        return value;
    };
}

WatchList::Entry WatchList::entryFrom(const ListRow& values) const {
    auto kept = std::min(values.size(), std::size_t(columns_));
    while (kept > 0 && !values[kept - 1].isValid()) {
        --kept;
    }
    // As a row made by its first value: every column at once.
    const int width = kept == 0 ? 0 : columns_;
    Entry entry;
    entry.values.Resize(width);
    for (std::size_t column = 0; column < kept; ++column) {
        entry.values.Set(int(column), values[column], width);
    }
    return entry;
}

ListRowSink WatchList::collectInto(std::deque<Entry>& entries) const {
    return [this, &entries](ListRow& values) { entries.push_back(entryFrom(values)); };
}
