#pragma once

#include <QObject>
#include <QString>

// A control of a window found by its object name, which is its control name: the window keeps its controls
// to itself.
template <typename T> T* WindowControl(const QObject& window, const QString& name) {
    return window.findChild<T*>(name);
}
