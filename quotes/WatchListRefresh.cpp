#include "WatchListRefresh.h"

#include "common/Colours.h"
#include "common/Guarded.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "core/Columns.h"
#include "core/GridAlignment.h"
#include "core/RefreshFigures.h"
#include "core/WatchList.h"
#include "quotes/ProgressBar.h"
#include "quotes/QuoteRequest.h"
#include "quotes/StaleQuote.h"

#include <QApplication>
#include <QDateTime>
#include <algorithm>
#include <limits>

namespace {

// Shows the hourglass for the life of one run; a nested run stacks its own and takes only that away.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// One failing step costs only itself: the run goes on with the next.
const StepGuard guarded(lcRefresh(), "a refresh step");

void writeCell(GridControl& grid, GridControl::CellProperty property, int row, int column,
               const QVariant& value) {
    guarded([&] { grid.SetCell(property, row, column, value); });
}

void writeArrow(GridControl& grid, int row, const QPixmap& arrow, std::uint32_t colour) {
    writeCell(grid, GridControl::CellPicture, row, ChangeColumn, arrow);
    writeCell(grid, GridControl::CellPictureAlignment, row, ChangeColumn, GridAlignLeftCentre);
    writeCell(grid, GridControl::CellForeColor, row, ChangeColumn, uint(colour));
}

// A figure the source did not give is an empty cell, never the 0 the record holds for it.
QVariant figure(const QuoteRecord& quote, QuoteRecord::Field field, double value) {
    return quote.IsMissing(field) ? QVariant() : QVariant(value);
}

void clearMove(GridControl& grid, int row) {
    writeCell(grid, GridControl::CellPicture, row, ChangeColumn, QVariant());
    writeCell(grid, GridControl::CellForeColor, row, ChangeColumn, uint(ColourValue::WindowText));
    writeCell(grid, GridControl::CellForeColor, row, MoveColumn, uint(ColourValue::WindowText));
    writeCell(grid, GridControl::CellValue, row, ChangeColumn, QVariant());
    writeCell(grid, GridControl::CellValue, row, MoveColumn, QVariant());
}

void writeMove(GridControl& grid, int row, const QuoteRecord& quote, const RefreshTarget& target) {
    // No change keeps the arrow and colours of the last move.
    if (quote.Change > 0)
        writeArrow(grid, row, target.up, ColourValue::Green);
    else if (quote.Change < 0)
        writeArrow(grid, row, target.down, ColourValue::Red);
    writeCell(grid, GridControl::CellValue, row, ChangeColumn, quote.Change);

    double percentage = 0;
    guarded([&] { percentage = PercentageMove(quote.Last, quote.Change); });
    if (percentage > 0)
        writeCell(grid, GridControl::CellForeColor, row, MoveColumn, uint(ColourValue::Green));
    else if (percentage < 0)
        writeCell(grid, GridControl::CellForeColor, row, MoveColumn, uint(ColourValue::Red));
    writeCell(grid, GridControl::CellValue, row, MoveColumn, NumberToText(percentage) + QStringLiteral(" %"));
}

void writeQuote(GridControl& grid, int row, const QuoteRecord& quote, const RefreshTarget& target) {
    writeCell(grid, GridControl::CellValue, row, LastColumn, quote.Last);
    // Without a change there is no move to show, and an old arrow would tell of one.
    if (quote.ChangeMissing())
        clearMove(grid, row);
    else
        writeMove(grid, row, quote, target);
    writeCell(grid, GridControl::CellValue, row, OpenColumn,
              figure(quote, QuoteRecord::OpenField, quote.Open));
    writeCell(grid, GridControl::CellValue, row, HighColumn,
              figure(quote, QuoteRecord::HighField, quote.High));
    writeCell(grid, GridControl::CellValue, row, LowColumn, figure(quote, QuoteRecord::LowField, quote.Low));
    writeCell(grid, GridControl::CellValue, row, CloseColumn, quote.Last);
    writeCell(grid, GridControl::CellValue, row, VolumeColumn,
              figure(quote, QuoteRecord::VolumeField, quote.Volume));
}

bool rowHolds(const GridControl& grid, int row, const QString& code) {
    return grid.HasEntry(row) && grid.List().Code(row - 1) == code;
}

void drawProgress(PictureBox& bar, qint16 percent, const QString& text) {
    DrawProgressBar(bar, percent, ColourValue::Black, ColourValue::Highlight, ColourValue::ButtonFace, 2,
                    text);
}

} // namespace

void RefreshWatchList(RefreshTarget target, const FreshQuoteHook& freshQuote) {
    const Hourglass hourglass;
    const auto closed = [&] { return !target.grid || !target.bar || (target.unloaded && target.unloaded()); };
    if (closed())
        return;

    // Read once: entries added meanwhile wait for the next run. Row indexes are 16-bit.
    const int bound = std::min(target.grid->List().Count(), int(std::numeric_limits<qint16>::max()));
    if (target.endpoint.prefetch) {
        QStringList codes;
        for (int entry = 0; entry < bound; ++entry)
            if (const QString code = target.grid->List().Code(entry); !code.isEmpty())
                codes.append(code);
        guarded([&] { target.endpoint.prefetch(codes); });
    }
    qint16 progress = 0;
    // Once the service has shown itself dead, the rest of the run asks it briefly.
    QuoteAllowance allowance = QuoteAllowance::Full;
    int asked = 0;
    int failed = 0;
    for (int entry = 0; entry < bound; ++entry) {
        if (closed())
            return;
        // A list that lost entries meanwhile may end before the bound.
        if (entry >= target.grid->List().Count())
            break;
        const QString code = target.grid->List().Code(entry);
        if (code.isEmpty())
            continue;
        const QuoteResult quote = GetQuote(code, target.endpoint, allowance);
        if (quote.serviceDown)
            allowance = QuoteAllowance::Short;
        // The download let every window handler run: the window may be gone and rows may have moved.
        if (closed())
            return;
        const int row = entry + 1;
        if (!rowHolds(*target.grid, row, code))
            continue;
        ++asked;
        if (quote.fresh) {
            writeQuote(*target.grid, row, quote.record, target);
            MarkQuoteFresh(*target.grid, row, quote.record, QDateTime::currentDateTime(),
                           target.endpoint.demo);
            if (freshQuote)
                guarded([&] { freshQuote(row, quote.record); });
        } else {
            ++failed;
            MarkQuoteStale(*target.grid, row, quote.reason, QDateTime::currentDateTime(),
                           target.endpoint.demo);
        }
        guarded([&] { progress = ProgressPercent(row, target.grid->Rows()); });
        drawProgress(*target.bar, progress, QCoreApplication::translate("Refresh", "Updating Watchlist"));
    }
    if (closed())
        return;
    drawProgress(*target.bar, 100, QCoreApplication::translate("Refresh", "Update Complete"));
    // The drawn label stays as it is; the count of failures is there for whoever asks.
    const QString note =
        failed == 0
            ? QString()
            : QCoreApplication::translate("Refresh", "%1 of %2 codes not updated").arg(failed).arg(asked);
    target.bar->setToolTip(note);
    if (!note.isEmpty())
        target.bar->setAccessibleDescription(target.bar->accessibleDescription() + QStringLiteral(". ") +
                                             note);
}
