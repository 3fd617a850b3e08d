#include "UserSettings.h"

#include "common/ProgramFacts.h"

namespace UserSettings {

QString Organization() {
    return QString::fromUtf8(Program::SettingsOrganization);
}

QString FileName() {
    return Organization() + QStringLiteral(".conf");
}

QString InGroup(QLatin1StringView key) {
    return QStringLiteral("%1/%2").arg(Group, key);
}

} // namespace UserSettings
