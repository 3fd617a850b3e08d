#include "Pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <utility>

namespace {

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
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

PumpHook SetPumpHook(PumpHook hook) {
    return std::exchange(currentHook(), std::move(hook));
}
