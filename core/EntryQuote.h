#pragma once

#include "core/QuoteRecord.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What an entry knows of its quotes beyond the figures it shows.
struct EntryQuote {
    std::optional<QuoteRecord> lastGood; // none until a quote came in this run
    QDateTime quotedAt;                  // when lastGood came
    bool stale = false;                  // the last ask brought no quote; the figures are older
    QString staleReason;                 // why, while stale
    // The quote line's time of last trade, in exchange time; invalid if none. A clock reading held as UTC
    // (see QuoteRecord::LastTrade): compare it with other exchange times, not with the local clock.
    QDateTime lastTrade;
};
