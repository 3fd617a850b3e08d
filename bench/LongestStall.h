#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// Runs work on this thread with a 1 ms timer armed and returns the longest gap between its ticks, in ms:
// the longest time the event loop was kept from handling anything while work ran.
template <class Work> qint64 LongestStall(Work&& work) {
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    ticker.start();
    sinceTick.start();
    work();
    return std::max(longest, sinceTick.elapsed());
}
