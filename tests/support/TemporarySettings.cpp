#include "TemporarySettings.h"

#include "core/UserSettings.h"

#include <QDir>

namespace {

QString configHome(const QString& home) {
    return QDir(home).filePath(QStringLiteral("config"));
}

QString dataHome(const QString& home) {
    return QDir(home).filePath(QStringLiteral("data"));
}

} // namespace

namespace TemporarySettings {

void UseIn(const QString& home) {
    qputenv("XDG_CONFIG_HOME", configHome(home).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome(home).toLocal8Bit());
}

void AddTo(QProcessEnvironment& environment, const QString& home) {
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome(home));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome(home));
}

QString SettingsFile(const QString& home) {
    return QDir(configHome(home)).filePath(UserSettings::FileName());
}

QString DataFolder(const QString& home) {
    return QDir(dataHome(home)).filePath(UserSettings::Organization());
}

} // namespace TemporarySettings
