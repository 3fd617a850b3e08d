#pragma once

#include "alerts/Alert.h"

#include <QList>

class QSettings;

// The alerts in the settings file: the array UserSettings::AlertsArray at the top level, beside the program's
// group, one element per alert with its keys (core/UserSettings.h): the code, the kind ("above", "below",
// "move"), the value, armed (true/false) and the last firing (ISO 8601 in UTC, empty when never). The code is
// a value, never a key, so any code is safe to keep.

// The alerts stored; an element that cannot be read as an alert (no code, an unknown kind, a value that is
// no number or below 0) is left out and noted in pellory.alerts.
QList<Alert> ReadAlerts(QSettings& settings);

// Replaces the stored alerts with these and writes the file at once; throws FileError naming the settings
// file and why it could not be written.
void WriteAlerts(QSettings& settings, const QList<Alert>& alerts);
