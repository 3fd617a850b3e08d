/*
 * Builds the text of the details label from one ChartDetails record: a line for the name, then one
 * for what the code is and one for the day's figures. DetailsText gathers each line's parts in a
 * list and joins them only at the end, so a missing value leaves no stray separator behind. Prices
 * go through ChartFigures, which rounds them to the code's decimals.
 */
#include "ChartDetailsText.h"

#include "chart/ChartFigures.h"
#include "chart/ChartWords.h"
#include "common/NumberText.h"
#include "core/CurrencyWords.h"
#include "core/RefreshFigures.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Chart", text);
}

// "up 0.67 (1.315 %)": the change and the % move as the grid writes them, the direction in words.
QString ChangeText(const ChartDetails& details, const ChartFigures& figures) {
    const double change = *details.change;
    // Compares the written figures, not the numbers, so a change that rounds away is called
    // unchanged: with 2 decimals, 0.004 is written like 0. DetailsText checks that the change is
    // set before calling.
    if (figures.Price(std::fabs(change)) == figures.Price(0)) {
        return tr("unchanged");
    }
    QString text = (change > 0 ? tr("up %1") : tr("down %1")).arg(figures.Size(change));
    if (details.last) {
        try {
            text +=
                QStringLiteral(" (%1 %)").arg(NumberToText(std::fabs(PercentageMove(*details.last, change))));
        } catch (const std::exception&) {
            // No previous close to measure against: the change alone.
        }
    }
    return text;
}

QString RangeText(const ChartFigures& figures, double low, double high) {
    return tr("%1 to %2").arg(figures.Price(low), figures.Price(high));
}

} // namespace

QString DisplayName(const ChartDetails& details) {
    return details.name.isEmpty() ? details.code : details.name;
}

QString DetailsText(const ChartDetails& details, const ChartFigures& figures, const QDateTime& exchangeNow) {
    QStringList what;
    if (details.demo) {
        what << tr("Demo prices");
    }
    for (const QString& part :
         {details.exchange, CurrencyWords(details.currency), InstrumentWords(details.instrumentType)}) {
        if (!part.isEmpty()) {
            what << part;
        }
    }
    QString about = what.join(QStringLiteral(", "));
    // Without a valid start of the regular session there is no schedule to judge by, so no market
    // state is added.
    if (details.regular.start.isValid()) {
        const QString state = MarketStateWords(MarketStateAt(details, exchangeNow));
        about = about.isEmpty() ? state : about + QStringLiteral("; ") + state;
    }

    QStringList last;
    if (details.last) {
        last << tr("Last %1").arg(figures.Price(*details.last));
    }
    if (details.change) {
        last << ChangeText(details, figures);
    }
    if (details.lastTrade.isValid()) {
        last << tr("last trade %1")
                    .arg(QLocale::c().toString(details.lastTrade, QStringLiteral("ddd d MMM HH:mm")));
    }
    QStringList day;
    if (!last.isEmpty()) {
        day << last.join(QStringLiteral(", "));
    }
    // A range needs both ends; with only one known it is left out.
    if (details.dayLow && details.dayHigh) {
        day << tr("day's range %1").arg(RangeText(figures, *details.dayLow, *details.dayHigh));
    }
    if (details.previousClose) {
        day << tr("previous close %1").arg(figures.Price(*details.previousClose));
    }
    if (details.fiftyTwoWeekLow && details.fiftyTwoWeekHigh) {
        day << tr("52-week range %1")
                   .arg(RangeText(figures, *details.fiftyTwoWeekLow, *details.fiftyTwoWeekHigh));
    }

    // The name's line stays even when both others are empty and dropped.
    QStringList lines{DisplayName(details)};
    for (const QString& line : {about, day.join(QStringLiteral("; "))}) {
        if (!line.isEmpty()) {
            lines << line;
        }
    }
    return lines.join(u'\n');
}
