#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class QComboBox;

// The exchanges a code can be qualified by, and the suffix the quote service expects behind a code of each.
// The two texts are aligned by index; the suffix text ends with "|", so it splits into one more, empty entry.
class ExchangeCatalogue {
public:
    static constexpr QStringView ExchangeNames =
        u"American Stock Exchange (ASE)|NASDAQ Stock Exchange (NAS)|NYSE Stock Exchanges (NYS)|"
        u"OTC Bulletin Board Market (ORB)|Pink Sheets|Buenos Aires Stock Exchange (BUE)|"
        u"Vienna Stock Exchange (VIE)|Australian Stock Exchange (ASX)|Sao Paolo Stock Exchange (SAO)|"
        u"Toronto Stock Exchange (TOR)|TSX Venture Exchange (CVE)|Shanghai Stock Exchange (SHH)|"
        u"Shenzhen Stock Exchange (SHZ)|Copenhagen Stock Exchange (CPH)|Paris Stock Exchange (PAR)|"
        u"Berlin Stock Exchange (BER)|Bremen Stock Exchange (BRE)|Dusseldorf Stock Exchange (DUS)|"
        u"Frankfurt Stock Exchange (FRA)|Hamburg Stock Exchange (HAM)|Hanover Stock Exchange (HAN)|"
        u"Munich Stock Exchange (MUN)|Stuttgart Stock Exchange (STU)|XETRA Stock Exchange (GER)|"
        u"Hong Kong Stock Exchange (HKG)|Bombay Stock Exchange (BSE)|Calcutta Stock Exchange (CAL)|"
        u"National Stock Exchange of India (NSI)|Jakarta Stock Exchange (JKT)|"
        u"Tel Aviv Stock Exchange (TLV)|Milan Stock Exchange (MIL)|Korea Stock Exchange (KSC)|"
        u"KOSDAQ (KOE)|Kuala Lumpur Stock Exchange (KLS)|Mexico Stock Exchange (MEX)|"
        u"New Zealand Stock Exchange (NZE)|Amsterdam Stock Exchange (AEX)|Oslo Stock Exchange (OSL)|"
        u"Singapore Stock Exchange (SES)|Barcelona Stock Exchange (BAR)|Bilbao Stock Exchange (BIL)|"
        u"Madrid Fixed Income Market|Madrid SE C.A.T.S. (MCE)|Madrid Stock Exchange (MAD)|"
        u"Stockholm Stock Exchange (STO)|Swiss Exchange(SWX)|Taiwan OTC Exchange (TWO)|"
        u"Taiwan Stock Exchange (TAI)|Stock Exchange of Thailand (SET)|London Stock Exchange (LSE)";
    static constexpr QStringView ExchangeSuffixes =
        u"|||.OB|.PK|.BA|.VA|.AX|.SA|.TO|.V|.SS|.SZ|.CO|.PA|.BE|.BM|.D|.F|.H|.HA|.MU|.SG|.DE|.HK|.BO|"
        u".CL|.NA|.JK|.TA|.MI|.KS|.KQ|.KL|.MX|.NZ|.As|.OL|.SI|.BC|.BI|.MF|.MC|.MA|.ST|.S|.TWO|.TW|.BK|"
        u".L|";

    ExchangeCatalogue();

    // Appends the names in index order and leaves nothing selected.
    void Fill(QComboBox& box) const;

    // The suffix at an index of the split suffix text; throws InvalidIndexError outside it.
    QString Suffix(int index) const;

private:
    QStringList suffixes_;
};
