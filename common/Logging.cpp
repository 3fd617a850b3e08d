#include "Logging.h"

// Warnings and worse only by default: the notes of swallowed failures, written at info level, stay hidden
// until the rules ask for them.
Q_LOGGING_CATEGORY(lcRefresh, "pellory.refresh", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNet, "pellory.net", QtWarningMsg)
Q_LOGGING_CATEGORY(lcList, "pellory.list", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAlerts, "pellory.alerts", QtWarningMsg)
