#pragma once

#include "alerts/Notifier.h"

#include <QObject>

// Notifications through the desktop's notification service, org.freedesktop.Notifications on the session
// bus. The call is sent without waiting for the answer, so a service that hangs holds nothing; an answer
// that is an error, or none within the allowance, is noted in pellory.alerts. The bus is first touched by
// the first notification.
class DBusNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    // appName and desktopEntry (the desktop file's name without ".desktop") name the program to the service.
    DBusNotifier(const QString& appName, const QString& desktopEntry, QObject* parent = nullptr);

    void Notify(const QString& title, const QString& body, const QString& icon) override;

    // How long an answer may take before the call is given up, in milliseconds.
    static constexpr int AnswerAllowanceMs = 10000;

private:
    QString appName_;
    QString desktopEntry_;
};
