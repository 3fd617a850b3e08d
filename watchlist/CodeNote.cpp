#include "CodeNote.h"

#include "core/CurrencyWords.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace {

// In the desktop's time zone, whichever a time was taken in: a refresh takes its times in UTC, which costs no
// look at the zone for every row.
QString timeText(const QDateTime& time, const QDateTime& now) {
    const QDateTime local = time.toLocalTime();
    return local.date() == now.toLocalTime().date() ? local.toString(QStringLiteral("HH:mm"))
                                                    : local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A reason that ends its own sentence gets no second full stop.
QString sentence(const QString& text) {
    return text.endsWith(u'.') ? text : text + u'.';
}

} // namespace

QString StaleNote(const QString& reason, const QDateTime& at, const QDateTime& lastGood, bool hasPrices) {
    if (lastGood.isValid()) {
        return QCoreApplication::translate("Refresh", "No quote at %1: %2 Prices from %3.")
            .arg(timeText(at, at), sentence(reason), timeText(lastGood, at));
    }
    if (hasPrices) {
        return QCoreApplication::translate("Refresh", "No quote at %1: %2 Prices from the saved list.")
            .arg(timeText(at, at), sentence(reason));
    }
    return QCoreApplication::translate("Refresh", "No quote yet: %1").arg(sentence(reason));
}

QString SavedListNote(const QDateTime& written) {
    return QCoreApplication::translate("Refresh", "Prices from the saved list of %1.")
        .arg(written.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

QString LastTradeNote(const QDateTime& lastTrade, const QDate& today) {
    if (!lastTrade.isValid()) {
        return {};
    }
    // The exchange's clock, in the words the quote line uses: English, whatever the desktop's language.
    const QLocale english = QLocale::c();
    QString day = english.toString(lastTrade.date(), QStringLiteral("ddd d MMM"));
    if (lastTrade.date().year() != today.year()) {
        day += u' ' + QString::number(lastTrade.date().year());
    }
    const QString clock = english.toString(lastTrade.time(), QStringLiteral("h:mmap"));
    return QCoreApplication::translate("Refresh", "Last trade %1 %2, exchange time.").arg(clock, day);
}

QString NotGivenNote(const QuoteFigures& quote) {
    const struct {
        QuoteFigures::Field field;
        const char* name;
    } figures[] = {
        {QuoteFigures::ChangeField, QT_TRANSLATE_NOOP("Refresh", "change")},
        {QuoteFigures::OpenField, QT_TRANSLATE_NOOP("Refresh", "open price")},
        {QuoteFigures::HighField, QT_TRANSLATE_NOOP("Refresh", "day's high")},
        {QuoteFigures::LowField, QT_TRANSLATE_NOOP("Refresh", "day's low")},
        {QuoteFigures::VolumeField, QT_TRANSLATE_NOOP("Refresh", "volume")},
    };
    QStringList missing;
    for (const auto& figure : figures) {
        if (quote.IsMissing(figure.field)) {
            missing << QCoreApplication::translate("Refresh", figure.name);
        }
    }
    if (missing.isEmpty()) {
        return {};
    }
    const QString last = missing.takeLast();
    const QString named = missing.isEmpty() ? last
                                            : QCoreApplication::translate("Refresh", "%1 or %2")
                                                  .arg(missing.join(QStringLiteral(", ")), last);
    return QCoreApplication::translate("Refresh", "No %1 from the source.").arg(named);
}

QString NameLine(const QString& name, const QString& currency) {
    if (currency.isEmpty()) {
        return name;
    }
    const QString words = CurrencyWords(currency);
    return name.isEmpty() ? QCoreApplication::translate("Refresh", "Prices in %1").arg(words)
                          : QCoreApplication::translate("Refresh", "%1 – prices in %2").arg(name, words);
}

QString CodeNote(const EntryQuote& quote, const QString& staleNote, bool demo, const QDate& today) {
    QStringList lines;
    if (quote.stale && !staleNote.isEmpty()) {
        lines << staleNote;
    }
    if (const QString trade = LastTradeNote(quote.lastTrade, today); !trade.isEmpty()) {
        lines << trade;
    }
    if (quote.lastGood) {
        if (const QString notGiven = NotGivenNote(*quote.lastGood); !notGiven.isEmpty()) {
            lines << notGiven;
        }
    }
    // Prices the demo source made up say so; a row not quoted since the start shows none of its.
    if (demo && quote.quotedAt.isValid()) {
        lines << QCoreApplication::translate("Refresh", "demo price");
    }
    return lines.join(u'\n');
}

QString EntryNote(const EntryQuote& quote, const QDate& today) {
    // The saved list's prices are old for a reason that is its own whole note.
    const QString staleNote =
        quote.staleAt.isValid() ? StaleNote(quote.staleReason, quote.staleAt, quote.quotedAt, quote.hadPrices)
                                : quote.staleReason;
    QStringList lines;
    if (const QString named = NameLine(quote.name, quote.currency); !named.isEmpty()) {
        lines << named;
    }
    lines << CodeNote(quote, staleNote, quote.demo, today).split(u'\n', Qt::SkipEmptyParts);
    if (!quote.alertLine.isEmpty()) {
        lines << quote.alertLine;
    }
    return lines.join(u'\n');
}
