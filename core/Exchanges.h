#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>

// An exchange a code can be qualified by, and the suffix the quote service expects behind a code of it.
struct Exchange {
    QStringView name;
    QStringView suffix;
};

inline constexpr std::array<Exchange, 50> Exchanges = {{
    {u"American Stock Exchange (ASE)", u""},
    {u"NASDAQ Stock Exchange (NAS)", u""},
    {u"NYSE Stock Exchanges (NYS)", u""},
    {u"OTC Bulletin Board Market (ORB)", u".OB"},
    {u"Pink Sheets", u".PK"},
    {u"Buenos Aires Stock Exchange (BUE)", u".BA"},
    {u"Vienna Stock Exchange (VIE)", u".VA"},
    {u"Australian Stock Exchange (ASX)", u".AX"},
    {u"Sao Paolo Stock Exchange (SAO)", u".SA"},
    {u"Toronto Stock Exchange (TOR)", u".TO"},
    {u"TSX Venture Exchange (CVE)", u".V"},
    {u"Shanghai Stock Exchange (SHH)", u".SS"},
    {u"Shenzhen Stock Exchange (SHZ)", u".SZ"},
    {u"Copenhagen Stock Exchange (CPH)", u".CO"},
    {u"Paris Stock Exchange (PAR)", u".PA"},
    {u"Berlin Stock Exchange (BER)", u".BE"},
    {u"Bremen Stock Exchange (BRE)", u".BM"},
    {u"Dusseldorf Stock Exchange (DUS)", u".D"},
    {u"Frankfurt Stock Exchange (FRA)", u".F"},
    {u"Hamburg Stock Exchange (HAM)", u".H"},
    {u"Hanover Stock Exchange (HAN)", u".HA"},
    {u"Munich Stock Exchange (MUN)", u".MU"},
    {u"Stuttgart Stock Exchange (STU)", u".SG"},
    {u"XETRA Stock Exchange (GER)", u".DE"},
    {u"Hong Kong Stock Exchange (HKG)", u".HK"},
    {u"Bombay Stock Exchange (BSE)", u".BO"},
    {u"Calcutta Stock Exchange (CAL)", u".CL"},
    {u"National Stock Exchange of India (NSI)", u".NA"},
    {u"Jakarta Stock Exchange (JKT)", u".JK"},
    {u"Tel Aviv Stock Exchange (TLV)", u".TA"},
    {u"Milan Stock Exchange (MIL)", u".MI"},
    {u"Korea Stock Exchange (KSC)", u".KS"},
    {u"KOSDAQ (KOE)", u".KQ"},
    {u"Kuala Lumpur Stock Exchange (KLS)", u".KL"},
    {u"Mexico Stock Exchange (MEX)", u".MX"},
    {u"New Zealand Stock Exchange (NZE)", u".NZ"},
    {u"Amsterdam Stock Exchange (AEX)", u".As"},
    {u"Oslo Stock Exchange (OSL)", u".OL"},
    {u"Singapore Stock Exchange (SES)", u".SI"},
    {u"Barcelona Stock Exchange (BAR)", u".BC"},
    {u"Bilbao Stock Exchange (BIL)", u".BI"},
    {u"Madrid Fixed Income Market", u".MF"},
    {u"Madrid SE C.A.T.S. (MCE)", u".MC"},
    {u"Madrid Stock Exchange (MAD)", u".MA"},
    {u"Stockholm Stock Exchange (STO)", u".ST"},
    {u"Swiss Exchange(SWX)", u".S"},
    {u"Taiwan OTC Exchange (TWO)", u".TWO"},
    {u"Taiwan Stock Exchange (TAI)", u".TW"},
    {u"Stock Exchange of Thailand (SET)", u".BK"},
    {u"London Stock Exchange (LSE)", u".L"},
}};

// One field of every exchange, in the table's order. Plain arrays rather than ranges views: clang's fuzzing
// build cannot compile a view over GCC's <ranges>.
template <QStringView Exchange::*Field> constexpr std::array<QStringView, Exchanges.size()> ExchangeColumn() {
    std::array<QStringView, Exchanges.size()> column{};
    for (std::size_t index = 0; index < Exchanges.size(); ++index) {
        column[index] = Exchanges[index].*Field;
    }
    return column;
}

// The names and the suffixes alone, in the table's order.
inline constexpr auto ExchangeNames = ExchangeColumn<&Exchange::name>();
inline constexpr auto ExchangeSuffixes = ExchangeColumn<&Exchange::suffix>();

// A suffix of the table that the chart endpoint spells differently today. The OTC markets lost theirs: their
// codes are asked for bare.
struct SuffixChange {
    QStringView listSuffix;
    QStringView today;
};

inline constexpr std::array<SuffixChange, 9> SuffixChanges = {{
    {u".VA", u".VI"},
    {u".NA", u".NS"},
    {u".D", u".DU"},
    {u".H", u".HM"},
    {u".S", u".SW"},
    {u".MA", u".MC"},
    {u".As", u".AS"},
    {u".OB", u""},
    {u".PK", u""},
}};

// The suffix the endpoint knows a suffix of the table by today: the same unless it changed.
QStringView TodaysSuffix(QStringView listSuffix);

// Where a code the endpoint writes as symbol goes in the list: the code without its suffix, and the exchange
// whose suffix gives it back. A suffix (after the last ".") of the table names its exchange; else one of
// today's suffixes, read backwards (".VI" is Vienna, ".VA"). A code without one is a US code, on the exchange
// the endpoint's word for its market names (NASDAQ for NMS, NGM and NCM; NYSE for NYQ; American for ASE; Pink
// Sheets for PNK; OTC Bulletin Board for the over-the-counter markets, OQB, OQX and the like), else on
// NASDAQ, whose suffix is empty, so it goes out unchanged. None for any other suffix.
struct ListedCode {
    QString code;
    int exchange = -1;
};
std::optional<ListedCode> ListedCodeOf(QStringView symbol, QStringView market);

// The suffix of the exchange at an index. One past the last exchange is no exchange at all and gives the
// empty suffix; any other index outside the table throws InvalidIndexError.
QString ExchangeSuffix(int index);

// The name of the exchange whose suffix ends the code, in any case ("BHP.AX", "ASML.AS"); empty when none
// does.
QString ExchangeNameOfCode(QStringView code);
