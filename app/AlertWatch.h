#pragma once

#include "alerts/AlertBook.h"
#include "alerts/AlertNotice.h"
#include "alerts/Notifier.h"
#include "core/QuoteRecord.h"

#include <QHash>
#include <memory>

class GridControl;

// What one refresh gathers for the alerts: the codes that fired, in the order they fired.
struct AlertRun {
    QList<CodeFired> fired;
};

// The window's alerts: the book read from the settings file, the bell a row shows while an alert of its
// code fired and the user has not yet looked, and the notifications at the end of each refresh.
class AlertWatch {
public:
    // icon: the program's icon name in the desktop's theme.
    AlertWatch(std::unique_ptr<Notifier> notifier, const QString& icon);

    AlertBook& Book() { return book_; }

    // Reads the stored alerts; one that cannot be read is left out and noted in pellory.alerts.
    void Load();
    // Writes the book to the settings file; throws FileError.
    void Save();
    // Saves when something changed since the last save; a failure is noted in pellory.alerts.
    void SaveIfChanged() noexcept;

    // After a fresh quote has been written to the row: checks the alerts of its code, and when any fire,
    // marks every row of that code and adds them to the run.
    void Check(AlertRun& run, GridControl& grid, int row, const QuoteRecord& quote);
    // The refresh has ended: sends the run's notifications and stores what changed.
    void Finish(const AlertRun& run) noexcept;

    // The user opens the code's alerts: its bell goes from every row of it.
    void Seen(GridControl& grid, const QString& code);

private:
    std::unique_ptr<Notifier> notifier_;
    QString icon_;
    AlertBook book_;
    // What fired for each code since the user last looked, for its rows' note.
    QHash<QString, QList<Alert>> unseen_;
};
