#pragma once

#include <QObject>

class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;

// Passes every character typed into the interval box through FilterNumericKey and drops the rejected ones.
// Keys that type nothing (arrows, Home, End, Delete, Tab, Shift+Tab) are left alone; Ctrl+letter shortcuts
// count as the control code they stand for, so Ctrl+C, Ctrl+V and Ctrl+X do nothing whether or not the
// platform puts that code into the event's text. Text put in by the program or pasted from the context menu
// is not filtered. Install it on the box with installEventFilter.
class IntervalKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool rejectsKey(const QKeyEvent& key, QLineEdit* box);
    static void filterCommit(QInputMethodEvent& input, QLineEdit* box);
};
