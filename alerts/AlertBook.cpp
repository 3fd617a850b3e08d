#include "AlertBook.h"

#include <algorithm>

AlertBook::AlertBook(const QList<Alert>& alerts) {
    for (Alert alert : alerts) {
        alert.id = nextId_++;
        alerts_.push_back(std::move(alert));
    }
    reindex();
}

QList<Alert> AlertBook::All() const {
    return QList<Alert>(alerts_.begin(), alerts_.end());
}

QList<Alert> AlertBook::Of(const QString& code) const {
    QList<Alert> found;
    for (const int index : byCode_.value(code)) {
        found << alerts_[std::size_t(index)];
    }
    return found;
}

void AlertBook::Add(Alert alert) {
    alert.id = nextId_++;
    // The size before the push is the position the alert is about to take, and its code must be
    // read before it is moved away.
    byCode_[alert.code] << int(alerts_.size());
    alerts_.push_back(std::move(alert));
    changed_ = true;
}

void AlertBook::Remove(quint64 id) {
    const auto gone =
        std::remove_if(alerts_.begin(), alerts_.end(), [id](const Alert& a) { return a.id == id; });
    if (gone == alerts_.end()) {
        return;
    }
    alerts_.erase(gone, alerts_.end());
    reindex();
    changed_ = true;
}

QList<Alert> AlertBook::Check(const QString& code, double last, std::optional<double> change,
                              const QDateTime& at) {
    const auto found = byCode_.constFind(code);
    if (found == byCode_.cend()) {
        return {};
    }
    QList<Alert> fired;
    for (const int index : *found) {
        Alert& alert = alerts_[std::size_t(index)];
        const std::optional<bool> holds = AlertHolds(alert, last, change);
        if (!holds) {
            continue;
        }
        if (*holds && alert.armed) {
            alert.armed = false;
            alert.lastFired = at;
            fired << alert;
            changed_ = true;
        } else if (!*holds && !alert.armed) {
            alert.armed = true;
            changed_ = true;
        }
    }
    return fired;
}

void AlertBook::reindex() {
    byCode_.clear();
    for (std::size_t index = 0; index < alerts_.size(); ++index) {
        byCode_[alerts_[index].code] << int(index);
    }
}
