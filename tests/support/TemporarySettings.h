#pragma once

#include <QProcessEnvironment>
#include <QString>

// A test's own per-user settings store and data folder, config/ and data/ under a home folder the test
// owns (a temporary folder), so no test reads or writes the user's.
namespace TemporarySettings {

// Points this process there. Call before anything reads the settings: their place is fixed at first use.
void UseIn(const QString& home);
// Points a program started with this environment there.
void AddTo(QProcessEnvironment& environment, const QString& home);
// The settings file and the data folder the program uses under home.
QString SettingsFile(const QString& home);
QString DataFolder(const QString& home);

} // namespace TemporarySettings
