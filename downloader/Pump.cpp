#include "Pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <utility>

namespace {

// The downloader's steps follow one another within microseconds, and a pass over every event source (the
// display's input, timers, sockets) costs more than most of them. Within this time of the last such pass,
// nothing a person did has waited long enough to see (a screen shows a new frame every 7 to 17 ms), so only
// the events posted meanwhile are sent.
constexpr std::chrono::microseconds FullPassSpacing{1000};

PumpHook& currentHook() {
    static PumpHook hook;
    return hook;
}

} // namespace

void PumpMessages() {
    // A copy, so a hook that replaces itself does not destroy the function that is running.
    const PumpHook hook = currentHook();
    if (hook) {
        hook();
        return;
    }
    if (!QCoreApplication::instance()) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    static Clock::time_point lastFullPass;
    if (Clock::now() - lastFullPass < FullPassSpacing) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastFullPass = Clock::now();
}

PumpHook SetPumpHook(PumpHook hook) {
    return std::exchange(currentHook(), std::move(hook));
}
