/*
 * Builds the address of a search request and turns the JSON reply into suggestions. The text is
 * trimmed and cut before it goes into the address; on the way back, entries of the reply are read
 * into plain strings, and SuggestionFor words each one or drops it. An empty optional from
 * MapSearchReply means the body did not have the expected form, whereas an empty list means it
 * held nothing to suggest. No state is kept between calls.
 */
#include "SearchMapping.h"

#include "core/CodeImport.h"
#include "core/Exchanges.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QUrl>

namespace {

const QString Dash = QStringLiteral(" \u2013 ");

// "NASDAQ (Equity)", or what of it the reply gave.
QString Place(const QString& marketName, const QString& kind) {
    QString place = marketName.simplified();
    const QString simpleKind = kind.simplified();
    if (!simpleKind.isEmpty()) {
        // Without a market name the kind stands alone, as "(Equity)", with no leading blank.
        place += (place.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + simpleKind + u')';
    }
    return place;
}

} // namespace

QString SearchedText(const QString& text) {
    const QString trimmed = text.trimmed();
    // Counted in characters, so a character outside the BMP is never cut in half.
    qsizetype end = 0;
    for (int characters = 0; end < trimmed.size() && characters < LongestSearchText; ++characters) {
        // Only a high surrogate followed by a low one counts as one character of two units; a lone
        // half advances by one.
        const bool pair =
            trimmed[end].isHighSurrogate() && end + 1 < trimmed.size() && trimmed[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return trimmed.left(end);
}

std::string SearchRequestUrl(std::string_view chartBase, const QString& text) {
    const auto scheme = chartBase.find("://");
    const auto path = chartBase.find_first_of("/?#", scheme == std::string_view::npos ? 0 : scheme + 3);
    return std::string(chartBase.substr(0, path)) +
           "/v1/finance/search?q=" + QUrl::toPercentEncoding(SearchedText(text)).toStdString() +
           "&quotesCount=" + std::to_string(MostSuggestions) + "&newsCount=0";
}

std::optional<CodeSuggestion> SuggestionFor(const SearchQuote& quote) {
    const QString symbol = quote.symbol.trimmed();
    if (ImportedCode(symbol).isEmpty() ||
        quote.quoteType.compare(QLatin1String("OPTION"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    CodeSuggestion suggestion;
    suggestion.line = symbol;
    const QString longName = quote.longName.simplified();
    const QString name = longName.isEmpty() ? quote.shortName.simplified() : longName;
    if (!name.isEmpty()) {
        suggestion.line += Dash + name;
    }
    if (const QString place = Place(quote.marketName, quote.kind); !place.isEmpty()) {
        suggestion.line += Dash + place;
    }
    if (const auto listed = ListedCodeOf(symbol, quote.market.trimmed())) {
        suggestion.code = listed->code;
        suggestion.exchange = listed->exchange;
        suggestion.takeable = true;
    } else {
        suggestion.code = symbol;
        suggestion.line += Dash + QStringLiteral("not on a listed exchange");
    }
    return suggestion;
}

std::optional<QList<CodeSuggestion>> MapSearchReply(std::string_view body) {
    QJsonParseError parseError{};
    const auto reply = QJsonDocument::fromJson(
        QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())), &parseError);
    // A body that failed to parse gives an empty object here, so this lookup may come before the
    // checks.
    const auto quotes = reply.object().value(QLatin1String("quotes"));
    if (parseError.error != QJsonParseError::NoError || !reply.isObject() || !quotes.isArray()) {
        return std::nullopt;
    }
    QList<CodeSuggestion> suggestions;
    for (const QJsonValue entry : quotes.toArray()) {
        // Counts accepted suggestions, so dropped entries such as options take no place in the
        // list.
        if (suggestions.size() == MostSuggestions) {
            break;
        }
        const QJsonObject object = entry.toObject();
        // A missing field or one that is not a string becomes empty, which SuggestionFor treats as
        // not given.
        const auto text = [&object](const char* key) { return object.value(QLatin1String(key)).toString(); };
        if (auto suggestion =
                SuggestionFor({text("symbol"), text("shortname"), text("longname"), text("exchange"),
                               text("exchDisp"), text("quoteType"), text("typeDisp")})) {
            suggestions.append(std::move(*suggestion));
        }
    }
    return suggestions;
}
