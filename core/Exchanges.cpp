#include "Exchanges.h"

#include "common/Errors.h"

#include <algorithm>
#include <string>

namespace {

// The index of the exchange of that name; the table is fixed, so a name missing from it cannot compile.
consteval int ExchangeNamed(std::u16string_view name) {
    for (std::size_t index = 0; index < Exchanges.size(); ++index) {
        if (std::u16string_view(Exchanges[index].name.utf16(), std::size_t(Exchanges[index].name.size())) ==
            name) {
            return int(index);
        }
    }
    // Reaching a throw during constant evaluation is a compile error, so renaming an exchange in
    // the table without changing the names below stops the build.
    throw "no such exchange";
}

constexpr int American = ExchangeNamed(u"American Stock Exchange (ASE)");
constexpr int Nasdaq = ExchangeNamed(u"NASDAQ Stock Exchange (NAS)");
constexpr int Nyse = ExchangeNamed(u"NYSE Stock Exchanges (NYS)");
constexpr int OtcBulletinBoard = ExchangeNamed(u"OTC Bulletin Board Market (ORB)");
constexpr int PinkSheets = ExchangeNamed(u"Pink Sheets");

// The endpoint's words for the US markets whose exchange the table has.
struct UsMarket {
    QStringView word;
    int exchange;
};
constexpr std::array<UsMarket, 11> UsMarkets = {{
    {u"NMS", Nasdaq},
    {u"NGM", Nasdaq},
    {u"NCM", Nasdaq},
    {u"NYQ", Nyse},
    {u"ASE", American},
    {u"PNK", PinkSheets},
    {u"OQB", OtcBulletinBoard},
    {u"OQX", OtcBulletinBoard},
    {u"OBB", OtcBulletinBoard},
    {u"OEM", OtcBulletinBoard},
    {u"OGM", OtcBulletinBoard},
}};

int ExchangeOfUsMarket(QStringView market) {
    const auto found = std::find_if(UsMarkets.begin(), UsMarkets.end(),
                                    [market](const UsMarket& known) { return known.word == market; });
    return found == UsMarkets.end() ? Nasdaq : found->exchange;
}

// The table's own spelling wins over a changed one: .MC is itself listed, as Madrid SE C.A.T.S.,
// so it is not read back to .MA.
std::optional<int> ExchangeOfTodaysSuffix(QStringView suffix) {
    const auto listed = std::find(ExchangeSuffixes.begin(), ExchangeSuffixes.end(), suffix);
    if (listed != ExchangeSuffixes.end()) {
        return int(listed - ExchangeSuffixes.begin());
    }
    for (const SuffixChange& change : SuffixChanges) {
        // A suffix that changed to nothing (.OB, .PK) cannot be read backwards, as an empty one
        // does not say which market it was.
        if (!change.today.isEmpty() && change.today == suffix) {
            // The second call ends at once, because the old suffixes are all in the table: .VI
            // becomes .VA, which is index 6.
            return ExchangeOfTodaysSuffix(change.listSuffix);
        }
    }
    return std::nullopt;
}

} // namespace

QStringView TodaysSuffix(QStringView listSuffix) {
    for (const SuffixChange& change : SuffixChanges) {
        if (change.listSuffix == listSuffix) {
            return change.today;
        }
    }
    return listSuffix;
}

std::optional<ListedCode> ListedCodeOf(QStringView symbol, QStringView market) {
    const auto dot = symbol.lastIndexOf(u'.');
    // A dot in first place belongs to the code; splitting there would leave the code empty.
    if (dot <= 0) {
        return ListedCode{symbol.toString(), ExchangeOfUsMarket(market)};
    }
    if (const auto exchange = ExchangeOfTodaysSuffix(symbol.mid(dot))) {
        return ListedCode{symbol.left(dot).toString(), *exchange};
    }
    return std::nullopt;
}

QString ExchangeSuffix(int index) {
    if (index == int(Exchanges.size())) {
        return {};
    }
    if (index < 0 || index > int(Exchanges.size())) {
        throw InvalidIndexError("no exchange " + std::to_string(index));
    }
    return ExchangeSuffixes[index].toString();
}

QString ExchangeNameOfCode(QStringView code) {
    const auto dot = code.lastIndexOf(u'.');
    if (dot <= 0) {
        return {};
    }
    const auto suffix = code.mid(dot);
    for (const auto& exchange : Exchanges) {
        // An empty suffix names no single exchange and is skipped. Only the table's spellings are
        // compared, so a code ending in .VI finds no name here.
        if (!exchange.suffix.isEmpty() && suffix.compare(exchange.suffix, Qt::CaseInsensitive) == 0) {
            return exchange.name.toString();
        }
    }
    return {};
}
