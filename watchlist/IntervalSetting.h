#pragma once

#include <QString>

// The refresh interval in minutes, as text, in the per-user settings store (core/UserSettings.h).

// The stored text, or "0" when none is stored. A number stored with a decimal comma ("2,5") comes back with
// a decimal point ("2.5").
QString ReadInterval();

// Stores the text at once; throws FileError naming the settings file and why it could not be written.
void WriteInterval(const QString& minutes);
