#include "StaleQuote.h"

#include "core/Columns.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// With now at 14:32, a time of 14:02 the same day reads "14:02"; one from the day before carries
// its date as well.
QString timeText(const QDateTime& time, const QDateTime& now) {
    return time.date() == now.date() ? time.toString(QStringLiteral("HH:mm"))
                                     : time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The alert's line rides on the code cell's own data, so it moves with its row and outlives each quote's
// note.
QString alertLine(const GridControl& grid, int row) {
    return grid.CellData(row, CodeColumn).toString();
}

// The code's note without its alert line: what the last quote said.
QStringList quoteLines(const GridControl& grid, int row) {
    QStringList lines = grid.CellToolTip(row, CodeColumn).split(u'\n', Qt::SkipEmptyParts);
    const QString alert = alertLine(grid, row);
    // The alert is compared with the last line alone, so this relies on an alert text without line
    // breaks. A tooltip that does not end with the alert keeps all its lines.
    if (!alert.isEmpty() && !lines.isEmpty() && lines.last() == alert)
        lines.removeLast();
    return lines;
}

void showLines(GridControl& grid, int row, QStringList lines) {
    const QString alert = alertLine(grid, row);
    if (!alert.isEmpty())
        lines << alert;
    grid.SetCellToolTip(row, CodeColumn, lines.join(u'\n'));
}

// A reason that ends its own sentence gets no second full stop.
QString sentence(const QString& text) {
    return text.endsWith(u'.') ? text : text + u'.';
}

// Every note on the code cell goes through here, so the tooltip and what a screen reader says stay one; an
// alert that fired comes after everything the quote says.
void showNote(GridControl& grid, int row, const EntryQuote& quote, const QString& staleNote, bool demo) {
    const QString note = CodeNote(quote, staleNote, demo, QDate::currentDate());
    showLines(grid, row, note.split(u'\n', Qt::SkipEmptyParts));
}

constexpr int BellAlignment = 1; // left, centred in height: the code stays centred beside it

} // namespace

QString StaleNote(const QString& reason, const QDateTime& at, const QDateTime& lastGood, bool hasPrices) {
    // The failure time is compared with itself and so shows the clock alone, while the last good
    // time is compared with the failure and gains a date when the days differ. All values go in
    // through one arg call, so a "%1" inside a reason stays plain text.
    if (lastGood.isValid())
        return QCoreApplication::translate("Refresh", "No quote at %1: %2 Prices from %3.")
            .arg(timeText(at, at), sentence(reason), timeText(lastGood, at));
    // Reached only when no good quote has a time, so prices in the row can only be described as
    // the saved list's.
    if (hasPrices)
        return QCoreApplication::translate("Refresh", "No quote at %1: %2 Prices from the saved list.")
            .arg(timeText(at, at), sentence(reason));
    return QCoreApplication::translate("Refresh", "No quote yet: %1").arg(sentence(reason));
}

QString LastTradeNote(const QDateTime& lastTrade, const QDate& today) {
    if (!lastTrade.isValid())
        return {};
    // The exchange's clock, in the words the quote line uses: English, whatever the desktop's language.
    const QLocale english = QLocale::c();
    QString day = english.toString(lastTrade.date(), QStringLiteral("ddd d MMM"));
    // The year is compared with the caller's today, so a trade on 31 December read on 1 January
    // shows its year.
    if (lastTrade.date().year() != today.year())
        day += u' ' + QString::number(lastTrade.date().year());
    const QString clock = english.toString(lastTrade.time(), QStringLiteral("h:mmap"));
    return QCoreApplication::translate("Refresh", "Last trade %1 %2, exchange time.").arg(clock, day);
}

QString NotGivenNote(const QuoteRecord& quote) {
    // The names are only marked for translation here and are translated in the loop, when the note
    // is made. The order of the table is the order in the sentence.
    const struct {
        QuoteRecord::Field field;
        const char* name;
    } figures[] = {
        {QuoteRecord::ChangeField, QT_TRANSLATE_NOOP("Refresh", "change")},
        {QuoteRecord::OpenField, QT_TRANSLATE_NOOP("Refresh", "open price")},
        {QuoteRecord::HighField, QT_TRANSLATE_NOOP("Refresh", "day's high")},
        {QuoteRecord::LowField, QT_TRANSLATE_NOOP("Refresh", "day's low")},
        {QuoteRecord::VolumeField, QT_TRANSLATE_NOOP("Refresh", "volume")},
    };
    QStringList missing;
    for (const auto& figure : figures) {
        if (quote.IsMissing(figure.field))
            missing << QCoreApplication::translate("Refresh", figure.name);
    }
    if (missing.isEmpty())
        return {};
    // The last name is split off to follow "or": with change, open price and volume missing, the
    // note reads "No change, open price or volume from the source."
    const QString last = missing.takeLast();
    const QString named = missing.isEmpty() ? last
                                            : QCoreApplication::translate("Refresh", "%1 or %2")
                                                  .arg(missing.join(QStringLiteral(", ")), last);
    return QCoreApplication::translate("Refresh", "No %1 from the source.").arg(named);
}

QString CodeNote(const EntryQuote& quote, const QString& staleNote, bool demo, const QDate& today) {
    QStringList lines;
    if (quote.stale && !staleNote.isEmpty())
        lines << staleNote;
    if (const QString trade = LastTradeNote(quote.lastTrade, today); !trade.isEmpty())
        lines << trade;
    // Before the first good quote there is no record to ask, so nothing is said about missing
    // figures.
    if (quote.lastGood) {
        if (const QString notGiven = NotGivenNote(*quote.lastGood); !notGiven.isEmpty())
            lines << notGiven;
    }
    // Prices the demo source made up say so; a row not quoted since the start shows none of its.
    if (demo && quote.quotedAt.isValid())
        lines << QCoreApplication::translate("Refresh", "demo price");
    return lines.join(u'\n');
}

void MarkQuoteStale(GridControl& grid, int row, const QString& reason, const QDateTime& at, bool demo) {
    if (!grid.HasEntry(row))
        return;
    EntryQuote quote = grid.Quote(row);
    quote.stale = true;
    quote.staleReason = reason;
    grid.SetQuote(row, quote);
    const bool hasPrices = grid.Value(row, LastColumn).isValid();
    showNote(grid, row, quote, StaleNote(reason, at, quote.quotedAt, hasPrices), demo);
}

void MarkQuoteFresh(GridControl& grid, int row, const QuoteRecord& record, const QDateTime& at, bool demo) {
    if (!grid.HasEntry(row))
        return;
    EntryQuote quote;
    quote.lastGood = record;
    quote.quotedAt = at;
    quote.lastTrade = record.LastTrade;
    grid.SetQuote(row, quote);
    showNote(grid, row, quote, QString(), demo);
}

void MarkSavedPricesStale(GridControl& grid, const QDateTime& written) {
    const QString note = QCoreApplication::translate("Refresh", "Prices from the saved list of %1.")
                             .arg(written.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    for (int row = 1; row < grid.Rows(); ++row) {
        if (!grid.Value(row, LastColumn).isValid())
            continue;
        EntryQuote quote = grid.Quote(row);
        quote.stale = true;
        quote.staleReason = note;
        grid.SetQuote(row, quote);
        // Not quoted since the start: no price of the demo source's to label.
        showNote(grid, row, quote, note, false);
    }
}

void ShowAlertMark(GridControl& grid, int row, const QPixmap& bell, const QString& line) {
    if (!grid.HasEntry(row))
        return;
    // Must come before SetCellData: quoteLines knows an earlier alert's line by the cell's data.
    // Once that holds the new line, the earlier one would pass for part of the quote and stay in
    // the note.
    const QStringList lines = quoteLines(grid, row);
    grid.SetCell(GridControl::CellPicture, row, CodeColumn, bell);
    grid.SetCell(GridControl::CellPictureAlignment, row, CodeColumn, BellAlignment);
    grid.SetCellData(row, CodeColumn, line);
    showLines(grid, row, lines);
}

void ClearAlertMark(GridControl& grid, int row) {
    if (!HasAlertMark(grid, row))
        return;
    // Read while the data still holds the alert; afterwards its line could not be told from the
    // quote's and would remain in the tooltip.
    const QStringList lines = quoteLines(grid, row);
    grid.SetCell(GridControl::CellPicture, row, CodeColumn, QVariant());
    grid.SetCellData(row, CodeColumn, QVariant());
    showLines(grid, row, lines);
}

// The picture decides, not the alert's text, so ShowAlertMark needs a bell that is not null: with
// a null one this returns false and ClearAlertMark leaves the line in place.
bool HasAlertMark(const GridControl& grid, int row) {
    return grid.HasEntry(row) &&
           !grid.Cell(GridControl::CellPicture, row, CodeColumn).value<QPixmap>().isNull();
}
