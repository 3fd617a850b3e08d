#pragma once

#include <QString>

// How an alert reaches the user beyond the window: a desktop notification. The call returns at once; a
// notification that cannot be shown is noted in pellory.alerts and goes no further.
class Notifier {
public:
    virtual ~Notifier() = default;
    // icon: an icon name of the desktop's theme.
    virtual void Notify(const QString& title, const QString& body, const QString& icon) = 0;
};
