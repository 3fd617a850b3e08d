#pragma once

#include <QList>
#include <QString>
#include <functional>

class QObject;

// A search for a code by its company's name or by part of the code: what the program's own service answers
// and the code box offers.

// At most this many suggestions, for a text of at most this many characters.
inline constexpr int MostSuggestions = 8;
inline constexpr int LongestSearchText = 64;

struct CodeSuggestion {
    QString code; // what taking it puts in the code box: the endpoint's symbol without its suffix
    // What the list shows: "AAPL – Apple Inc. – NASDAQ (Equity)", ending in " – not on a listed exchange"
    // when it cannot be taken. Its names are outside text, never markup.
    QString line;
    bool takeable = false;
    int exchange = -1; // the exchange of core/Exchanges.h taking it selects; -1 when it cannot be taken
};

struct CodeSearchAnswer {
    QList<CodeSuggestion> suggestions; // in the source's order
    QString failure;                   // why the search failed; empty when it was answered, even with nothing
};

// Asks the program's own service for the codes a text may mean. The answer is delivered on context's thread
// and dropped when context is gone by then; the caller never waits.
using CodeSearchCall = std::function<void(const QString& text, QObject* context,
                                          std::function<void(const CodeSearchAnswer&)> done)>;
