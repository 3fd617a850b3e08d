#include "ChartMapping.h"

#include "core/Exchanges.h"
#include "core/QuoteLine.h"
#include "quoteservice/ChartReplyFields.h"
#include "quoteservice/PlainReasons.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

// Ends in a slash because SymbolUrl appends the symbol directly; a base that replaces it needs its
// own separator.
const char* const DefaultChartUrl = "https://query1.finance.yahoo.com/v8/finance/chart/";

namespace {

// A price without a usable hint shows at least these decimals; none shows more than the most.
constexpr int FewestDecimals = 2;
// Together with LargestPrice this keeps Units in range: 1e9 at 8 decimals is 1e17, well inside a
// signed 64-bit integer.
constexpr int MostDecimals = 8;
// Beyond these a number is noise, and its whole units would not fit in 64 bits.
constexpr double LargestPrice = 1e9;
constexpr double LargestVolume = 1e15;

// The reason ends in CR LF just as a quote line does, and the answer is stamped with the time of
// the failure.
SourceAnswer Failure(int status, const std::string& reason) {
    return {status, reason + "\r\n", std::time(nullptr)};
}

// Whole units of the last decimal place, so the float noise of the reply rounds away once.
long long Units(double value, int decimals) {
    return LineFigure::Of(value, decimals).units;
}

// The decimals the prices trade in: the reply's hint when it is a whole number (more than the most taken as
// the most), else the fewest that give the last price and the previous close as exactly as the most do.
int PriceDecimals(std::optional<double> hint, double last, double previousClose) {
    if (hint && *hint >= 0 && *hint == std::floor(*hint)) {
        return static_cast<int>(std::min(*hint, double(MostDecimals)));
    }
    // Compares both roundings in units of the eighth decimal. For 1.125, two decimals give 113 *
    // 1000000 = 113000000 against 112500000, so they fall short; three give 1125 * 100000 =
    // 112500000, which matches.
    const auto exactIn = [](double price, int decimals) {
        return Units(price, decimals) * static_cast<long long>(std::pow(10.0, MostDecimals - decimals)) ==
               Units(price, MostDecimals);
    };
    int decimals = FewestDecimals;
    // Both prices must fit, since one count of decimals serves the whole line. The loop ends at
    // MostDecimals at the latest.
    while (decimals < MostDecimals && !(exactIn(last, decimals) && exactIn(previousClose, decimals))) {
        ++decimals;
    }
    return decimals;
}

std::optional<LineFigure> Figure(const std::optional<double>& value, int decimals) {
    return value ? std::optional(LineFigure::Of(*value, decimals)) : std::nullopt;
}

// The C locale keeps the month name English whatever language the user's system is set to.
std::string EnglishDay(const QDate& day) {
    return QLocale::c().toString(day, QStringLiteral("d MMM yyyy")).toStdString();
}

// A last trade this long before the start of the session the reply names is no current price.
constexpr qint64 LongestQuietSeconds = 10 * 24 * 3600;

// The status of a chart reply's error object: 404 for a code the endpoint does not know.
SourceAnswer ErrorObjectAnswer(const std::string& code, const QJsonValue& error, const std::string& host) {
    const auto text = [&](const char* key) { return error.toObject().value(QLatin1String(key)).toString(); };
    if (text("code") == QLatin1String("Not Found")) {
        return UnknownCodeAnswer(code);
    }
    auto description = text("description").toStdString();
    // Keeps the description's first line only; without a line break find_first_of gives npos and
    // substr keeps it whole.
    description = description.substr(0, description.find_first_of("\r\n"));
    return Failure(502, ReasonLine(NoPriceSentence(code),
                                   host + " refused the quote for " + code + ": " +
                                       (description.empty() ? std::string("no reason given") : description)));
}

SourceAnswer QuoteFromChart(const std::string& code, const QJsonObject& reply, const std::string& host) {
    const auto notFitting = [&](const std::string& what) {
        return Failure(502, ReasonLine(NoPriceSentence(code), host + " sent a chart reply for " + code +
                                                                  " that does not fit: " + what));
    };
    if (!reply.value(QLatin1String("chart")).isObject()) {
        return notFitting("no chart object");
    }
    const auto chart = reply.value(QLatin1String("chart")).toObject();
    const auto error = chart.value(QLatin1String("error"));
    if (!error.isUndefined() && !error.isNull()) {
        return ErrorObjectAnswer(code, error, host);
    }
    const auto result = chart.value(QLatin1String("result")).toArray();
    if (result.isEmpty() || !result[0].isObject()) {
        return notFitting("no result");
    }
    const auto first = result[0].toObject();
    const auto meta = first.value(QLatin1String("meta")).toObject();

    const auto day = ReadDayFigures(first, true);
    if (!day.last) {
        return notFitting("no regularMarketPrice");
    }
    if (!day.previousClose) {
        return notFitting("no previous close");
    }

    QDateTime lastTrade;
    if (const auto when = Seconds(meta.value(QLatin1String("regularMarketTime")))) {
        const auto sessionStart = Seconds(meta.value(QLatin1String("currentTradingPeriod"))
                                              .toObject()
                                              .value(QLatin1String("regular"))
                                              .toObject()
                                              .value(QLatin1String("start")));
        if (sessionStart && *sessionStart - *when > LongestQuietSeconds) {
            const auto session = ExchangeTime(meta, *sessionStart);
            return Failure(404, ReasonLine(NoTradeSinceSentence(EnglishDay(day.lastTrade.date())),
                                           host + " last traded " + code + " at " +
                                               day.lastTrade.toString(Qt::ISODate).toStdString() +
                                               ", more than 10 days before its session of " +
                                               session.date().toString(Qt::ISODate).toStdString()));
        }
        lastTrade = day.lastTrade;
    }
    for (const auto& price : {day.last, day.previousClose, day.open, day.high, day.low}) {
        if (price && std::fabs(*price) >= LargestPrice) {
            return notFitting("a price out of range");
        }
    }
    if (day.volume && (*day.volume < 0 || *day.volume >= LargestVolume)) {
        return notFitting("a volume out of range");
    }
    const int decimals = PriceDecimals(NumberAt(meta, "priceHint"), *day.last, *day.previousClose);
    const auto change = Units(*day.last, decimals) - Units(*day.previousClose, decimals);
    QuoteLineFigures figures;
    figures.code = code;
    figures.last = Figure(day.last, decimals);
    figures.change = LineFigure{change, decimals};
    figures.open = Figure(day.open, decimals);
    figures.high = Figure(day.high, decimals);
    figures.low = Figure(day.low, decimals);
    if (day.volume) {
        figures.volume = std::llround(*day.volume);
    }
    figures.lastTrade = lastTrade;
    return {200, QuoteLine(figures), std::time(nullptr)};
}

// base + the percent-encoded chart symbol.
std::string SymbolUrl(std::string_view base, std::string_view code) {
    std::string url(base);
    // Works byte by byte, so a UTF-8 character becomes several escapes and '^' becomes "%5E". The
    // bytes are unsigned because isalnum is undefined for negative values.
    for (const unsigned char c : ChartSymbol(code)) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            url += escape;
        }
    }
    return url;
}

} // namespace

// The setting wins over the environment variable, which wins over the default. A variable that is
// set but empty counts as not set.
std::string ChartBaseUrl(const std::string& setting) {
    if (!setting.empty()) {
        return setting;
    }
    const char* fromEnvironment = std::getenv("PELLORY_CHART_URL");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : DefaultChartUrl;
}

// Works with or without a scheme and cuts at the first slash, question mark or hash; a port stays
// in the result.
std::string HostOfUrl(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
    }
    return std::string(url.substr(0, url.find_first_of("/?#")));
}

// Only the part from the last dot on is looked up, dot included, and replaced when TodaysSuffix
// gives another. A code without a dot, or whose only dot comes first, is returned as it is.
std::string ChartSymbol(std::string_view code) {
    const auto dot = code.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        const QString suffix = QString::fromUtf8(code.substr(dot));
        const QStringView today = TodaysSuffix(suffix);
        if (today != suffix) {
            return std::string(code.substr(0, dot)) + today.toString().toStdString();
        }
    }
    return std::string(code);
}

bool IsAskableCode(std::string_view code) {
    // A quote mark, comma or line break would change the fields of the line the code is written into.
    if (code.empty() || code.size() > 64) {
        return false;
    }
    // Unsigned bytes matter here: as negative chars, the UTF-8 bytes above 0x7f would fall below
    // 0x20 and be refused. The limit of 64 likewise counts bytes, not characters.
    for (const unsigned char c : code) {
        if (c < 0x20 || c == 0x7f || c == '"' || c == ',') {
            return false;
        }
    }
    return true;
}

// QuoteFromChart reads the reply as a one-day one, so the range here and the flag it gives
// ReadDayFigures must change together.
std::string ChartRequestUrl(std::string_view base, std::string_view code) {
    return SymbolUrl(base, code) + "?range=1d&interval=1d";
}

std::string ChartRangeRequestUrl(std::string_view base, std::string_view code, ChartRange range) {
    const auto ask = ChartAskFor(range);
    return SymbolUrl(base, code) + "?range=" + ask.range + "&interval=" + ask.interval +
           (ask.prePost ? "&includePrePost=true" : "");
}

SourceAnswer UnknownCodeAnswer(const std::string& code) {
    return Failure(404, ReasonLine(UnknownCodeSentence(code), "no such code at the live source: " + code));
}

SourceAnswer MapChartReply(const std::string& code, long httpStatus, std::string_view body,
                           const std::string& host) {
    if (httpStatus == 429) {
        return Failure(503, ReasonLine(ThrottledSentence(),
                                       host + " is throttling quote requests (HTTP 429); try again later"));
    }
    QJsonParseError parseError{};
    // fromRawData does not copy, so body has to stay alive through the parse; the parsed document
    // no longer needs it.
    const auto reply = QJsonDocument::fromJson(
        QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())), &parseError);
    const bool whole = parseError.error == QJsonParseError::NoError;
    const auto chart = reply.object().value(QLatin1String("chart")).toObject();
    // Comes before the general status check so that an unknown code is answered with 404 and not
    // as a 502 failure of the source.
    if (httpStatus == 404 && whole && chart.contains(QLatin1String("error"))) {
        return ErrorObjectAnswer(code, chart.value(QLatin1String("error")), host);
    }
    if (httpStatus != 200) {
        return Failure(502,
                       ReasonLine(NoPriceSentence(code),
                                  host + " answered HTTP " + std::to_string(httpStatus) + " for " + code));
    }
    // Tested after the status, so an error page that is not JSON is reported by its HTTP status.
    if (!whole) {
        return Failure(502, ReasonLine(NoPriceSentence(code),
                                       host + " sent a reply for " + code + " that is not whole JSON"));
    }
    return QuoteFromChart(code, reply.object(), host);
}
