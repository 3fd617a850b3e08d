#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// The bars and details of one code over one range: what the program's own service answers and the chart
// window reads. Times are the exchange's clock readings held as UTC (as QuoteRecord::LastTrade), so no local
// summer-time rule moves them; utcOffsetSeconds turns them back into instants where one is needed.

enum class ChartRange { OneDay, FiveDays, OneMonth, SixMonths, YearToDate, OneYear, FiveYears, Max };
inline constexpr int ChartRangeCount = 8;

// What the chart endpoint is asked for a range: range=1d&interval=5m (with includePrePost=true) for one day,
// 5d/15m, 1mo/1h, 6mo/1d, ytd/1d, 1y/1d, 5y/1wk, max/1mo.
struct ChartRangeAsk {
    const char* range;
    const char* interval;
    bool prePost;
};
ChartRangeAsk ChartAskFor(ChartRange range);
// The range the endpoint's word names ("1d", "ytd", "max", ...): how validRanges lists them.
std::optional<ChartRange> ChartRangeFromWord(QStringView word);
// How long an answer for the range is kept: 1D 60 s, 5D 5 min, 1M 30 min, 6M, YTD and 1Y 1 h, 5Y and Max 24
// h.
std::chrono::seconds ChartKeepTime(ChartRange range);
// The span of one bar as the endpoint words it ("5m", "1h", "1d", "1wk", "3mo", "1y"); a month counts 30 days
// and a year 365. Zero for a word that names none.
std::chrono::seconds ChartSpanOfGranularity(QStringView word);

struct ChartBar {
    enum class Session { Regular, Pre, Post };
    QDateTime time; // exchange clock, held as UTC
    // A figure the reply left out, or gave as null, is empty; so is an open, high or low of exactly 0 beside
    // a close that is not 0 (a placeholder some index replies carry). A bar whose close is empty is a gap.
    std::optional<double> open;
    std::optional<double> high;
    std::optional<double> low;
    std::optional<double> close;
    std::optional<double> volume;
    Session session = Session::Regular;
};

// One trading session, exchange clock held as UTC; invalid times when the reply named none.
struct ChartSession {
    QDateTime start;
    QDateTime end;
};

// What the code is and how its day went: from the code's day answer (the reply its grid quote was made from)
// unless a field says otherwise. Texts are the reply's, trimmed with runs of blanks made one: outside text,
// never markup.
struct ChartDetails {
    QString code;           // as the list holds it
    QString name;           // longName, else shortName; empty when the reply gave neither
    QString exchange;       // fullExchangeName, else exchangeName; empty when neither
    QString exchangeCode;   // exchangeName ("NMS", "LSE")
    QString currency;       // the reply's code ("USD", "GBp", "ZAc"); empty when null
    QString instrumentType; // the reply's word ("EQUITY", "MUTUALFUND", "ETF", "INDEX", ...)
    int priceHint = -1;     // the decimals the price trades in; -1 when the reply gave no usable hint
    int utcOffsetSeconds = 0;
    QList<ChartRange> validRanges; // empty when the reply named none: every range may be asked
    // Today's schedule for the market's state (pre-market, open, after hours or closed).
    ChartSession pre;
    ChartSession regular;
    ChartSession post;
    // The day's figures, as the grid shows them.
    std::optional<double> last;
    std::optional<double> change;
    std::optional<double> dayHigh;
    std::optional<double> dayLow;
    std::optional<double> previousClose; // previousClose, else a range=1d reply's chartPreviousClose
    QDateTime lastTrade;
    // From a range=1d reply alone; empty when it lacks them or they are the day's own high and low.
    std::optional<double> fiftyTwoWeekHigh;
    std::optional<double> fiftyTwoWeekLow;
    // Made up by the demo source: shown as such, as the grid shows its prices.
    bool demo = false;
};

// The bars of one range, ready to draw.
struct ChartBars {
    ChartRange range = ChartRange::OneDay;
    QString granularity;                     // the reply's dataGranularity as it came: "5m", "1d", "3mo"
    std::chrono::seconds granularitySpan{0}; // the same as a span; a month counts 30 days
    // In time order. One day: the bars of the day drawn alone (the axis' span below); other ranges: every
    // bar, one step each.
    std::vector<ChartBar> bars;
    // One day: the axis runs from the day's pre-market start to its post-market end (else the regular
    // session's), and the base is the close of the trading day before the day drawn.
    QDateTime axisStart;
    QDateTime axisEnd;
    std::optional<double> base;
    ChartDetails details;
};

struct ChartAnswer {
    enum class Outcome {
        Bars,         // bars to draw
        NoBars,       // the reply held no bars: "No prices for this range."; details still shown
        UnknownCode,  // the service's plain sentence in reason
        RangeRefused, // HTTP 422: "This range is not available for <code>."
        Unavailable,  // no connection, or the breaker open: reason holds the plain sentence
    };
    Outcome outcome = Outcome::Unavailable;
    ChartBars chart; // Bars and NoBars
    QString reason;
    QDateTime fetchedAt; // local time the bars were fetched
};

// Asks the program's own service for a code's bars over a range. The answer is delivered on context's thread
// and dropped when context is gone by then; the caller never waits.
using ChartCall = std::function<void(const QString& code, ChartRange range, QObject* context,
                                     std::function<void(const ChartAnswer&)> done)>;

// What the program's own service knows of a code from its kept day answer, without the network; empty when
// it has none.
using DetailsCall = std::function<std::optional<ChartDetails>(const QString& code)>;
