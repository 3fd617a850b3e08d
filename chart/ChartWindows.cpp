#include "ChartWindows.h"

#include "chart/ChartWindow.h"

#include <QTimer>
#include <utility>

ChartWindows::ChartWindows(QWidget* owner, ChartService service)
    : owner_(owner), service_(std::move(service)) {}

ChartWindow* ChartWindows::Open(const QString& code) {
    ChartWindow* window = Find(code);
    if (!window) {
        window = new ChartWindow(code, service_, owner_);
        windows_.insert(code, window);
    }
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    // Once the menu that asked for it has closed and handed the keyboard back to the list's window.
    QTimer::singleShot(0, window, [window] {
        // The window is the timer's context object, so if it is deleted first this call is
        // dropped.
        window->raise();
        window->activateWindow();
    });
    return window;
}

ChartWindow* ChartWindows::Find(const QString& code) const {
    return windows_.value(code).data();
}

void ChartWindows::ListRefreshed() {
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it.value()) {
            it.value()->AskAgain();
            ++it;
        } else {
            it = windows_.erase(it);
        }
    }
}
