#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

// Refreshes the watch list every N minutes, N being the number typed into the interval box. Counts the ticks
// of the window's one-minute timer and keeps the caption beside the box up to date.
//
// The constructor connects the box's textChanged to OnIntervalChanged and the timer's timeout to OnTick; the
// window sets the timer's period and arms the scheduler with Arm() once the saved interval is in the box.
// Every handler ends silently on an error and does nothing once one of the widgets is gone.
class UpdateScheduler : public QObject {
    Q_OBJECT
public:
    // refresh is the update button's click handler; it pumps events, so anything may happen while it runs.
    UpdateScheduler(QLineEdit* txtTime, QLabel* lblNextUpdate, QTimer* tmrUpdate,
                    std::function<void()> refresh, QObject* parent = nullptr);

public slots:
    // The arming at the end of start-up: the same rule as a change of the interval.
    void Arm() noexcept;
    // A new interval: shows it unrounded and switches the timer on, or off when it is not above 0.
    void OnIntervalChanged() noexcept;
    // One minute has passed: count it, and refresh when the count reaches the rounded interval.
    void OnTick() noexcept;

private:
    // The tests read the count of minutes, which the caption shows only as what is left.
    friend struct SchedulerProbe;

    bool widgetsAlive() const;
    void applyInterval();
    void tick();
    void showNoUpdates();
    void showMinutes(const QString& number);
    void switchOn();

    QPointer<QLineEdit> txtTime_;
    QPointer<QLabel> lblNextUpdate_;
    QPointer<QTimer> tmrUpdate_;
    std::function<void()> refresh_;
    // Minutes counted since the last scheduled refresh; only a tick changes it.
    int elapsedMinutes_ = 0;
};
