#pragma once

#include "core/CodeSearch.h"

#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

// What the service knows about the endpoint's search: the request for a text, and the suggestions a reply
// holds. The endpoint is unofficial and may change; a reply that does not fit gives no suggestions.

// The text as it is asked for and kept: trimmed, at most LongestSearchText characters.
QString SearchedText(const QString& text);

// The scheme, host and port of the chart base address, the path /v1/finance/search and the text
// percent-encoded, asking for MostSuggestions quotes and no news.
std::string SearchRequestUrl(std::string_view chartBase, const QString& text);

// What one entry of a reply tells of a code, as the reply spells it.
struct SearchQuote {
    QString symbol;
    QString shortName;
    QString longName;
    QString market;     // the endpoint's word: "NMS", "NYQ", "ASX"
    QString marketName; // "NASDAQ"
    QString quoteType;  // "EQUITY", "OPTION", ...
    QString kind;       // "Equity"
};

// The suggestion for one entry: its line names the code, the long name else the short one, the market and
// the kind, names trimmed with runs of blanks made one. None for an entry without a symbol that is a code,
// and for an option.
std::optional<CodeSuggestion> SuggestionFor(const SearchQuote& quote);

// The suggestions of a search reply's body, in its order, at most MostSuggestions; none when the body is not
// a JSON object whose quotes are an array.
std::optional<QList<CodeSuggestion>> MapSearchReply(std::string_view body);
