#include "ListSort.h"

#include "core/Columns.h"
#include "core/WatchList.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// What a cell sorts by: a number, else a text, else nothing; the rank keeps the kinds apart.
struct SortKey {
    enum Rank { Number, Text, Empty } rank = Empty;
    double number = 0;
    QString text;
};

std::optional<double> numberIn(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The user's separator first, then "."; a group separator would make "1.5" read 15 somewhere.
    QLocale local;
    local.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = local.toDouble(text, &ok);
    if (!ok) {
        value = QLocale::c().toDouble(text, &ok);
    }
    if (!ok || std::isnan(value)) {
        return std::nullopt;
    }
    return value;
}

// Case folded. Plain ASCII, as nearly every code is, is folded here: the library looks each letter up in its
// tables, and a sort by code folds every entry's code.
QString caseFolded(const QString& text) {
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        return text.toCaseFolded();
    }
    QString folded(text.size(), Qt::Uninitialized);
    std::transform(text.begin(), text.end(), folded.begin(),
                   [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c; });
    return folded;
}

SortKey keyOf(const WatchList& list, int entry, int column) {
    SortKey key;
    if (column == CodeColumn) {
        key.text = caseFolded(list.Code(entry));
        key.rank = key.text.isEmpty() ? SortKey::Empty : SortKey::Text;
        return key;
    }
    if (const auto number = list.Number(entry, column);
        number && !std::isnan(*number) && column != MoveColumn) {
        key.rank = SortKey::Number;
        key.number = *number;
        return key;
    }
    const QVariant cell = list.Value(entry, column);
    if (!cell.isValid()) {
        return key;
    }
    std::optional<double> number;
    if (column == MoveColumn) {
        number = MoveValue(cell);
    } else if (cell.typeId() == QMetaType::Double && !std::isnan(cell.toDouble())) {
        number = cell.toDouble();
    } else if (cell.typeId() != QMetaType::Double) {
        number = numberIn(cell.toString());
    }
    if (number) {
        key.rank = SortKey::Number;
        key.number = *number;
    } else {
        key.rank = SortKey::Text;
        key.text = caseFolded(cell.toString());
    }
    return key;
}

} // namespace

std::optional<double> MoveValue(const QVariant& cell) {
    if (!cell.isValid()) {
        return std::nullopt;
    }
    if (cell.typeId() == QMetaType::Double) {
        const double value = cell.toDouble();
        return std::isnan(value) ? std::nullopt : std::optional<double>(value);
    }
    QString text = cell.toString().trimmed();
    if (text.endsWith(u'%')) {
        text.chop(1);
    }
    return numberIn(text);
}

std::vector<int> SortedOrder(const WatchList& list, int column, bool descending) {
    std::vector<SortKey> keys;
    keys.reserve(list.Count());
    for (int entry = 0; entry < list.Count(); ++entry) {
        keys.push_back(keyOf(list, entry, column));
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const SortKey& x = keys[a];
        const SortKey& y = keys[b];
        if (x.rank != y.rank) {
            return x.rank < y.rank;
        }
        switch (x.rank) {
        case SortKey::Number:
            return descending ? y.number < x.number : x.number < y.number;
        case SortKey::Text:
            return descending ? y.text < x.text : x.text < y.text;
        case SortKey::Empty:
            break;
        }
        return false;
    });
    return order;
}
