#pragma once

#include "core/QuoteRecord.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// Which way a figure last moved, for its cell's arrow and colour: Unset until a quote has said (the cell's
// own style shows), None once a quote without a change took the move away.
enum class QuoteMove : std::uint8_t { Unset, None, Up, Down };

// What an entry knows of its quotes beyond the figures it shows, and so all its row shows of them: the
// grid's model works out the row's arrow, colours, bell and notes from it when asked.
struct EntryQuote {
    std::optional<QuoteFigures> lastGood; // none until a quote came in this run
    QDateTime quotedAt;                   // when lastGood came
    bool stale = false;                   // the last ask brought no quote; the figures are older
    QString staleReason;                  // why, while stale; for the saved list's prices, the whole note
    // The quote line's time of last trade, in exchange time; invalid if none. A clock reading held as UTC
    // (see QuoteFigures::LastTrade): compare it with other exchange times, not with the local clock.
    QDateTime lastTrade;
    // Each field from here on has an initializer, so a brace list that stops at lastTrade is still whole.
    QDateTime staleAt = {};                  // when the ask failed; invalid for the saved list's prices
    bool hadPrices = false;                  // whether the row showed prices when it failed
    bool demo = false;                       // lastGood was made up by the demo source
    QuoteMove change = QuoteMove::Unset;     // the change cell's arrow and colour
    QuoteMove percentage = QuoteMove::Unset; // the % move cell's colour
    // While an alert of the code has fired and the user has not looked: the bell beside the code, and this
    // line at the end of its note.
    QString alertLine = {};
    // What the program's own service knew of the code when a quote of it last came: the company's name and
    // the code of the currency its prices are in ("GBp"), for the note's first line; empty while unknown.
    // Never saved with the list.
    QString name = {};
    QString currency = {};
};
