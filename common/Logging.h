#pragma once

#include <QLoggingCategory>

// Where swallowed failures leave their trail. Quiet unless switched on, e.g.
// QT_LOGGING_RULES="pellory.*=true".
Q_DECLARE_LOGGING_CATEGORY(lcRefresh) // pellory.refresh: the refresh and its schedule
Q_DECLARE_LOGGING_CATEGORY(lcNet)     // pellory.net: downloads and the quote service
Q_DECLARE_LOGGING_CATEGORY(lcList)    // pellory.list: the watch list, its file and the window's handlers
Q_DECLARE_LOGGING_CATEGORY(
    lcAlerts) // pellory.alerts: price alerts, their store and the desktop's notifications
