#pragma once

#include <QDateTime>
#include <QString>

// The figures of one symbol's quote; a number that was not filled stays 0.
struct QuoteFigures {
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Last = 0;
    double Volume = 0;
    double Change = 0;

    // The numbers the reply did not give ("N/A" or nothing): they read 0 above and are named here, so no
    // one takes that 0 for a figure.
    enum Field : unsigned {
        OpenField = 1u << 0,
        HighField = 1u << 1,
        LowField = 1u << 2,
        LastField = 1u << 3,
        VolumeField = 1u << 4,
        ChangeField = 1u << 5,
    };
    unsigned Missing = 0;
    bool IsMissing(Field field) const { return (Missing & field) != 0; }
    // No change, so no move either: neither an arrow nor a percentage may be drawn from the 0.
    bool ChangeMissing() const { return IsMissing(ChangeField); }

    // The line's date and time of the last trade as the exchange's clock read them; invalid when
    // the reply gave none. Held as UTC only so that no local summer-time rule moves the clock reading.
    QDateTime LastTrade;
};

// One symbol's quote as the reply gave it: its figures and the symbol it named.
struct QuoteRecord : QuoteFigures {
    QString Symbol; // the reply's first field as it came, quote marks and all
};

// Reads a reply line cut at every "," (the fields of core/QuoteProtocol.h): high, low, open, volume, last,
// change and code, in that order, into High, Low, Open, Volume, Last, Change and Symbol, and the date and
// time into LastTrade. The record is filled up to the first field the reply lacks, so Last, Change, Volume,
// Symbol and LastTrade come only from a reply of nine or more fields. A number field that reads "N/A" or is
// empty (blanks and quote marks aside) is marked missing. Never fails.
QuoteRecord ParseQuoteReply(const QString& reply);

// "6/4/2024" and "4:00pm" (quote marks and blanks aside) as one date and time; invalid when either is not
// in that form.
QDateTime QuoteLineTradeTime(QStringView date, QStringView time);
