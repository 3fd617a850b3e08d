#include "IntervalSetting.h"

#include "common/Errors.h"
#include "core/UserSettings.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

namespace {

const QString Key = UserSettings::InGroup(UserSettings::IntervalKey);

// Earlier versions wrote the number in the locale's form, "2,5" where decimals take a comma.
QString withDecimalPoint(const QString& stored) {
    static const QRegularExpression commaDecimal(QStringLiteral("^-?\\d+,\\d+(E[+-]\\d+)?$"));
    return commaDecimal.match(stored).hasMatch() ? QString(stored).replace(u',', u'.') : stored;
}

// The settings store says only that it failed; opening its file for a safe write the way it does says why.
// The probe is never committed, so the file stays as it was.
QString whyNotStored(const QString& fileName) {
    QSaveFile probe(fileName);
    return probe.open(QIODevice::WriteOnly) ? QStringLiteral("the settings file could not be written in full")
                                            : probe.errorString();
}

} // namespace

QString ReadInterval() {
    const QVariant value = QSettings(UserSettings::Organization()).value(Key, QStringLiteral("0"));
    // A hand-edited value with an unquoted comma reads back as a list.
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        return withDecimalPoint(value.toStringList().join(u','));
    }
    return withDecimalPoint(value.toString());
}

void WriteInterval(const QString& minutes) {
    QSettings settings(UserSettings::Organization());
    settings.setValue(Key, minutes);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw FileError(QStringLiteral("could not store the update interval in %1: %2")
                            .arg(settings.fileName(), whyNotStored(settings.fileName()))
                            .toStdString());
    }
}
