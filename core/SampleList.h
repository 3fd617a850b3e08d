#pragma once

#include <QStringView>
#include <array>

// The sample list a first run starts with, ten codes from several exchanges, with what the demo prices'
// search tells of each: its company, the endpoint's word for its market, the market's name and the kind of
// share; and the currency its market prices it in, as the endpoint writes it ("GBp" for London's pence).
struct SampleCode {
    QStringView code; // as the list holds it
    QStringView name;
    QStringView market;
    QStringView marketName;
    QStringView kind;
    QStringView currency;
};

inline constexpr std::array<SampleCode, 10> SampleCodes = {{
    {u"IBM", u"International Business Machines Corporation", u"NYQ", u"NYSE", u"Equity", u"USD"},
    {u"MSFT", u"Microsoft Corporation", u"NMS", u"NASDAQ", u"Equity", u"USD"},
    {u"BHP.AX", u"BHP Group Limited", u"ASX", u"Australian", u"Equity", u"AUD"},
    {u"RY.TO", u"Royal Bank of Canada", u"TOR", u"Toronto", u"Equity", u"CAD"},
    {u"VOD.L", u"Vodafone Group Public Limited Company", u"LSE", u"London", u"Equity", u"GBp"},
    {u"SAP.DE", u"SAP SE", u"GER", u"XETRA", u"Equity", u"EUR"},
    {u"0005.HK", u"HSBC Holdings plc", u"HKG", u"HKSE", u"Equity", u"HKD"},
    {u"AIR.PA", u"Airbus SE", u"PAR", u"Paris", u"Equity", u"EUR"},
    {u"NOVN.S", u"Novartis AG", u"EBS", u"Swiss", u"Equity", u"CHF"},
    {u"ERIC-B.ST", u"Telefonaktiebolaget LM Ericsson (publ)", u"STO", u"Stockholm", u"Equity", u"SEK"},
}};
