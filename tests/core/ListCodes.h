#pragma once

#include "core/WatchList.h"

#include <QStringList>

// The codes of the list's entries, in order.
inline QStringList codesOf(const WatchList& list) {
    QStringList codes;
    for (int entry = 0; entry < list.Count(); ++entry) {
        codes << list.Code(entry);
    }
    return codes;
}
