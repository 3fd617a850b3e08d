#pragma once

#include <QString>

// The per-user settings store is QSettings(SettingsOrganization), with no application name; its values sit in
// the group "Settings".
inline const QString SettingsOrganization = QStringLiteral("Tavrune Software Pellory");

// The refresh interval in minutes, as text, in that store.

// The stored text, or "0" when none is stored. A number stored with a decimal comma ("2,5") comes back with
// a decimal point ("2.5").
QString ReadInterval();

// Stores the text at once; throws FileError naming the settings file and why it could not be written.
void WriteInterval(const QString& minutes);
