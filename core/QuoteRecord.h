#pragma once

#include <QString>

// One symbol's quote; a number that was not filled stays 0.
struct QuoteRecord {
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Last = 0;
    double Volume = 0;
    double Change = 0;
    QString Symbol; // the reply's first field as it came, quote marks and all
};

// Reads a reply line cut at every ",": fields 6, 7, 5, 8, 1, 4 and 0, in that order, into High, Low, Open,
// Volume, Last, Change and Symbol. The record is filled up to the first field the reply lacks, so Last,
// Change, Volume and Symbol come only from a reply of nine or more fields. Never fails.
QuoteRecord ParseQuoteReply(const QString& reply);
