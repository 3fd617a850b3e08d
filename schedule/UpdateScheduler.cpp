#include "UpdateScheduler.h"

#include "common/Guarded.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "common/Rounding.h"

UpdateScheduler::UpdateScheduler(QLineEdit* txtTime, QLabel* lblNextUpdate, QTimer* tmrUpdate,
                                 std::function<void()> refresh, QObject* parent)
    : QObject(parent), txtTime_(txtTime), lblNextUpdate_(lblNextUpdate), tmrUpdate_(tmrUpdate),
      refresh_(std::move(refresh)) {
    if (txtTime) {
        connect(txtTime, &QLineEdit::textChanged, this, &UpdateScheduler::OnIntervalChanged);
    }
    if (tmrUpdate) {
        connect(tmrUpdate, &QTimer::timeout, this, &UpdateScheduler::OnTick);
    }
}

void UpdateScheduler::Arm() noexcept {
    OnIntervalChanged();
}

// Handlers end silently whatever goes wrong: nothing may escape into the event loop.
void UpdateScheduler::OnIntervalChanged() noexcept {
    Guarded(lcRefresh(), "applying the update interval", [this] { applyInterval(); });
}

void UpdateScheduler::OnTick() noexcept {
    Guarded(lcRefresh(), "counting a minute towards the next update", [this] { tick(); });
}

bool UpdateScheduler::widgetsAlive() const {
    return txtTime_ && lblNextUpdate_ && tmrUpdate_;
}

void UpdateScheduler::applyInterval() {
    if (!widgetsAlive()) {
        return;
    }
    const double minutes = NumberFromText(txtTime_->text());
    if (minutes > 0) {
        showMinutes(NumberToText(minutes));
        switchOn();
    } else {
        showNoUpdates();
        tmrUpdate_->stop();
    }
}

void UpdateScheduler::tick() {
    if (!widgetsAlive()) {
        return;
    }
    // Throws for an interval beyond 32767 minutes, which leaves everything as it was.
    const int interval = RoundToInt16(NumberFromText(txtTime_->text()));
    if (interval <= 0) {
        tmrUpdate_->stop();
        showNoUpdates();
        return;
    }
    ++elapsedMinutes_;
    showMinutes(WholeNumberText(interval - elapsedMinutes_));
    if (elapsedMinutes_ < interval) {
        return;
    }

    tmrUpdate_->stop();
    // The refresh pumps events: the window may close and take this scheduler and its widgets with it, so the
    // handler runs on a copy and checks afterwards what is still there.
    const QPointer<UpdateScheduler> self(this);
    const auto refresh = refresh_;
    if (refresh) {
        refresh();
    }
    if (!self || !widgetsAlive()) {
        return;
    }
    elapsedMinutes_ = 0;
    switchOn();
    showMinutes(WholeNumberText(interval));
}

void UpdateScheduler::showNoUpdates() {
    lblNextUpdate_->setText(tr("No updates scheduled"));
}

void UpdateScheduler::showMinutes(const QString& number) {
    lblNextUpdate_->setText(tr("Next update scheduled for %1 minutes").arg(number));
}

// A timer that already runs keeps its minute, so typing into the box never postpones the next tick.
void UpdateScheduler::switchOn() {
    if (!tmrUpdate_->isActive()) {
        tmrUpdate_->start();
    }
}
