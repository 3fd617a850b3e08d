#include "AlertWatch.h"

#include "alerts/AlertStore.h"
#include "common/Guarded.h"
#include "common/Logging.h"
#include "core/Columns.h"
#include "core/UserSettings.h"
#include "core/WatchList.h"
#include "watchlist/GridControl.h"

#include <QDateTime>
#include <QSettings>
#include <algorithm>

AlertWatch::AlertWatch(std::unique_ptr<Notifier> notifier, const QString& icon)
    : notifier_(std::move(notifier)), icon_(icon) {}

void AlertWatch::Load() {
    QSettings settings(UserSettings::Organization());
    book_ = AlertBook(ReadAlerts(settings));
}

void AlertWatch::Save() {
    QSettings settings(UserSettings::Organization());
    WriteAlerts(settings, book_.All());
    book_.MarkSaved();
}

void AlertWatch::SaveIfChanged() noexcept {
    if (book_.Changed()) {
        Guarded(lcAlerts(), "storing the alerts", [this] { Save(); });
    }
}

void AlertWatch::Check(AlertRun& run, GridControl& grid, int row, const QuoteRecord& quote) {
    const QString code = grid.List().Code(row - 1);
    if (!book_.Has(code)) {
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // A quote without a change gives no move: move alerts wait for one that has it.
    const std::optional<double> change =
        quote.ChangeMissing() ? std::nullopt : std::optional<double>(quote.Change);
    const QList<Alert> fired = book_.Check(code, quote.Last, change, now);
    if (fired.isEmpty()) {
        return;
    }
    auto same =
        std::find_if(run.fired.begin(), run.fired.end(), [&](const CodeFired& c) { return c.code == code; });
    if (same == run.fired.end()) {
        run.fired << CodeFired{code, fired, quote.Last, change};
    } else {
        same->alerts << fired;
    }
    QList<Alert>& unseen = unseen_[code];
    unseen << fired;
    const QString line = FiredNote(unseen, now);
    for (int entry = 0; entry < grid.List().Count(); ++entry) {
        if (grid.List().Code(entry) == code) {
            grid.SetAlertLine(entry + 1, line);
        }
    }
}

void AlertWatch::Finish(const AlertRun& run) noexcept {
    for (const Notice& notice : NoticesFor(run.fired)) {
        Guarded(lcAlerts(), "notifying", [&] { notifier_->Notify(notice.title, notice.body, icon_); });
    }
    SaveIfChanged();
}

void AlertWatch::Seen(GridControl& grid, const QString& code) {
    unseen_.remove(code);
    for (int entry = 0; entry < grid.List().Count(); ++entry) {
        if (grid.List().Code(entry) == code) {
            grid.SetAlertLine(entry + 1, QString());
        }
    }
}
