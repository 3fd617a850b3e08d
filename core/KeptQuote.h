#pragma once

#include "core/EntryQuote.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

// An entry's quote as a large list keeps it: every fact of EntryQuote in about half its bytes. The texts most
// entries lack (the alert's line, the name and the currency) take room only while one of them is there.
class KeptQuote {
public:
    explicit KeptQuote(const EntryQuote& quote);
    EntryQuote Quote() const;

private:
    struct Texts {
        QString alertLine;
        QString name;
        QString currency;
    };
    enum Flag : std::uint8_t { HasLastGood = 1u << 0, Stale = 1u << 1, HadPrices = 1u << 2, Demo = 1u << 3 };

    QuoteFigures lastGood_; // when there is one
    QDateTime quotedAt_;
    QDateTime lastTrade_;
    QDateTime staleAt_;
    QString staleReason_;
    std::unique_ptr<Texts> texts_;
    std::uint8_t flags_ = 0;
    std::uint8_t moves_ = 0; // change in the low nibble, percentage in the high
};
