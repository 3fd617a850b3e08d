#include "IntervalSetting.h"

#include "Errors.h"

#include <QSettings>

namespace {

const QString Organization = QStringLiteral("Tavrune Software Pellory");
const QString Key = QStringLiteral("Settings/minTillUpdate");

} // namespace

QString ReadInterval() {
    const QVariant value = QSettings(Organization).value(Key, QStringLiteral("0"));
    // A hand-edited value with an unquoted comma reads back as a list.
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList().join(u',');
    return value.toString();
}

void WriteInterval(const QString& minutes) {
    QSettings settings(Organization);
    settings.setValue(Key, minutes);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw FileError("could not store the update interval");
}
