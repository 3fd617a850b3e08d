#include "KeptQuote.h"

KeptQuote::KeptQuote(const EntryQuote& quote)
    : quotedAt_(quote.quotedAt), lastTrade_(quote.lastTrade), staleAt_(quote.staleAt),
      staleReason_(quote.staleReason),
      moves_(std::uint8_t(std::uint8_t(quote.change) | std::uint8_t(quote.percentage) << 4)) {
    if (quote.lastGood) {
        lastGood_ = *quote.lastGood;
        flags_ |= HasLastGood;
    }
    if (quote.stale) {
        flags_ |= Stale;
    }
    if (quote.hadPrices) {
        flags_ |= HadPrices;
    }
    if (quote.demo) {
        flags_ |= Demo;
    }
    if (!quote.alertLine.isNull() || !quote.name.isNull() || !quote.currency.isNull()) {
        texts_ = std::make_unique<Texts>(Texts{quote.alertLine, quote.name, quote.currency});
    }
}

EntryQuote KeptQuote::Quote() const {
    EntryQuote quote;
    if (flags_ & HasLastGood) {
        quote.lastGood = lastGood_;
    }
    quote.quotedAt = quotedAt_;
    quote.stale = (flags_ & Stale) != 0;
    quote.staleReason = staleReason_;
    quote.lastTrade = lastTrade_;
    quote.staleAt = staleAt_;
    quote.hadPrices = (flags_ & HadPrices) != 0;
    quote.demo = (flags_ & Demo) != 0;
    quote.change = QuoteMove(moves_ & 0x0f);
    quote.percentage = QuoteMove(moves_ >> 4);
    if (texts_) {
        quote.alertLine = texts_->alertLine;
        quote.name = texts_->name;
        quote.currency = texts_->currency;
    }
    return quote;
}
