#include "WatchListRefresh.h"

#include "common/Colours.h"
#include "common/Guarded.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "core/Columns.h"
#include "core/RefreshFigures.h"
#include "core/WatchList.h"
#include "quotes/ProgressBar.h"
#include "quotes/QuoteMarks.h"
#include "quotes/QuoteRequest.h"
#include "quotes/ReplyFile.h"

#include <QApplication>
#include <QDateTime>
#include <QSet>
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

// A figure the source did not give is an empty cell, never the 0 the record holds for it.
QVariant figure(const QuoteRecord& quote, QuoteRecord::Field field, double value) {
    return quote.IsMissing(field) ? QVariant() : QVariant(value);
}

// The figures of a fresh quote into its row, as one change; gives the move it shows in percent, 0 when none
// could be worked out.
double writeQuote(GridControl& grid, int row, const QuoteRecord& quote) {
    double percentage = 0;
    // Without a change there is no move to show.
    QVariant change;
    QVariant move;
    if (!quote.ChangeMissing()) {
        change = quote.Change;
        guarded([&] { percentage = PercentageMove(quote.Last, quote.Change); });
        move = NumberToText(percentage) + QStringLiteral(" %");
    }
    static_assert(ChangeColumn == LastColumn + 1 && MoveColumn == LastColumn + 2 &&
                  OpenColumn == LastColumn + 3 && HighColumn == LastColumn + 4 &&
                  LowColumn == LastColumn + 5 && CloseColumn == LastColumn + 6 &&
                  VolumeColumn == LastColumn + 7);
    guarded([&] {
        grid.SetValues(row, LastColumn,
                       {quote.Last, change, move, figure(quote, QuoteRecord::OpenField, quote.Open),
                        figure(quote, QuoteRecord::HighField, quote.High),
                        figure(quote, QuoteRecord::LowField, quote.Low), quote.Last,
                        figure(quote, QuoteRecord::VolumeField, quote.Volume)});
    });
    return percentage;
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
    // Row after row writes its reply into the file the row before it used.
    const ReplyFileReuse replyFiles;
    const auto closed = [&] { return !target.grid || !target.bar || (target.unloaded && target.unloaded()); };
    if (closed()) {
        return;
    }

    // Read once: entries added meanwhile wait for the next run. Row indexes are 16-bit.
    const int bound = std::min(target.grid->List().Count(), int(std::numeric_limits<qint16>::max()));
    if (target.endpoint.prefetch) {
        QStringList codes;
        for (int entry = 0; entry < bound; ++entry) {
            if (const QString code = target.grid->List().Code(entry); !code.isEmpty()) {
                codes.append(code);
            }
        }
        guarded([&] { target.endpoint.prefetch(codes); });
    }
    qint16 progress = 0;
    // Once the service has shown itself dead, the rest of the run asks it briefly.
    QuoteAllowance allowance = QuoteAllowance::Full;
    int asked = 0;
    int failed = 0;
    // Rows that failed alike keep one text of why between them, not a copy each.
    QSet<QString> reasons;
    for (int entry = 0; entry < bound; ++entry) {
        if (closed()) {
            return;
        }
        // A list that lost entries meanwhile may end before the bound.
        if (entry >= target.grid->List().Count()) {
            break;
        }
        const QString code = target.grid->List().Code(entry);
        if (code.isEmpty()) {
            continue;
        }
        const QuoteResult quote = GetQuote(code, target.endpoint, allowance);
        if (quote.serviceDown) {
            allowance = QuoteAllowance::Short;
        }
        // The download let every window handler run: the window may be gone and rows may have moved.
        if (closed()) {
            return;
        }
        const int row = entry + 1;
        if (!rowHolds(*target.grid, row, code)) {
            continue;
        }
        ++asked;
        if (quote.fresh) {
            const double percentage = writeQuote(*target.grid, row, quote.record);
            // The service kept the day answer the quote came from, so its details cost no network.
            std::optional<ChartDetails> details;
            if (target.endpoint.details) {
                guarded([&] { details = target.endpoint.details(code); });
            }
            MarkQuoteFresh(*target.grid, row, quote.record, percentage, QDateTime::currentDateTimeUtc(),
                           target.endpoint.demo, details);
            if (freshQuote) {
                guarded([&] { freshQuote(row, quote.record); });
            }
        } else {
            ++failed;
            MarkQuoteStale(*target.grid, row, *reasons.insert(quote.reason), QDateTime::currentDateTimeUtc());
        }
        guarded([&] { progress = ProgressPercent(row, target.grid->Rows()); });
        drawProgress(*target.bar, progress, QCoreApplication::translate("Refresh", "Updating Watchlist"));
    }
    if (closed()) {
        return;
    }
    drawProgress(*target.bar, 100, QCoreApplication::translate("Refresh", "Update Complete"));
    // The drawn label stays as it is; the count of failures is there for whoever asks.
    const QString note =
        failed == 0
            ? QString()
            : QCoreApplication::translate("Refresh", "%1 of %2 codes not updated").arg(failed).arg(asked);
    target.bar->setToolTip(note);
    if (!note.isEmpty()) {
        target.bar->setAccessibleDescription(target.bar->accessibleDescription() + QStringLiteral(". ") +
                                             note);
    }
}
