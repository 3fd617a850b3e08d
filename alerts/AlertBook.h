#pragma once

#include "alerts/Alert.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <optional>
#include <vector>

// Every alert the user set, each belonging to its code, in the order they were made. Checking a fresh quote
// costs one lookup for a code without alerts, so a long list with a few alerts refreshes as fast as without.
class AlertBook {
public:
    AlertBook() = default;
    explicit AlertBook(const QList<Alert>& alerts);

    QList<Alert> All() const;
    QList<Alert> Of(const QString& code) const;
    bool Has(const QString& code) const { return byCode_.contains(code); }
    int Count() const { return int(alerts_.size()); }

    // Each added alert gets an id of its own; removing an id that is gone does nothing.
    void Add(Alert alert);
    void Remove(quint64 id);

    // Checks each alert of the code against a fresh quote: an armed alert whose condition holds fires (it is
    // returned, disarmed and stamped with the time); a disarmed one whose condition does not hold is armed
    // again. A move alert is passed over when the change is missing.
    QList<Alert> Check(const QString& code, double last, std::optional<double> change, const QDateTime& at);

    // Whether an alert fired, was armed again, added or removed since the last MarkSaved.
    bool Changed() const { return changed_; }
    void MarkSaved() { changed_ = false; }

private:
    void reindex();

    std::vector<Alert> alerts_;
    QHash<QString, QList<int>> byCode_; // indexes into alerts_
    quint64 nextId_ = 1;
    bool changed_ = false;
};
