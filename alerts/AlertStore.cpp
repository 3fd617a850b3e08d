#include "AlertStore.h"

#include "common/Errors.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "core/UserSettings.h"

#include <QSaveFile>
#include <QSettings>
#include <cmath>

namespace {

std::optional<Alert> readOne(const QSettings& settings, QString& why) {
    Alert alert;
    alert.code = settings.value(UserSettings::AlertCodeKey).toString();
    if (alert.code.isEmpty()) {
        why = QStringLiteral("it has no code");
        return std::nullopt;
    }
    const QString kind = settings.value(UserSettings::AlertKindKey).toString();
    const std::optional<AlertKind> known = KindFromName(kind);
    if (!known) {
        why = QStringLiteral("its kind \"%1\" is none of above, below and move").arg(kind);
        return std::nullopt;
    }
    alert.kind = *known;
    bool number = false;
    const QString value = settings.value(UserSettings::AlertValueKey).toString();
    alert.value = value.toDouble(&number);
    if (!number || !std::isfinite(alert.value) || alert.value < 0) {
        why = QStringLiteral("its value \"%1\" is not a number of 0 or more").arg(value);
        return std::nullopt;
    }
    // Anything but a clear "false" leaves it armed: a doubt costs at most one notification too many.
    alert.armed = settings.value(UserSettings::AlertArmedKey, true)
                      .toString()
                      .compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
    alert.lastFired =
        QDateTime::fromString(settings.value(UserSettings::AlertLastFiredKey).toString(), Qt::ISODate);
    return alert;
}

// QSettings reports only a kind of error, so a QSaveFile is opened at the same path to get the
// system's reason. It is not committed, so the settings file keeps its content.
QString whyNotStored(const QString& fileName) {
    QSaveFile probe(fileName);
    return probe.open(QIODevice::WriteOnly) ? QStringLiteral("the settings file could not be written in full")
                                            : probe.errorString();
}

} // namespace

QList<Alert> ReadAlerts(QSettings& settings) {
    QList<Alert> alerts;
    const int count = settings.beginReadArray(UserSettings::AlertsArray);
    for (int index = 0; index < count; ++index) {
        settings.setArrayIndex(index);
        QString why;
        if (const std::optional<Alert> alert = readOne(settings, why)) {
            alerts << *alert;
        } else {
            qCInfo(lcAlerts).nospace().noquote() << "stored alert " << index + 1 << " left out: " << why;
        }
    }
    settings.endArray();
    return alerts;
}

void WriteAlerts(QSettings& settings, const QList<Alert>& alerts) {
    // Elements past the new end would otherwise stay in the file.
    settings.remove(UserSettings::AlertsArray);
    settings.beginWriteArray(UserSettings::AlertsArray, int(alerts.size()));
    for (int index = 0; index < alerts.size(); ++index) {
        const Alert& alert = alerts[index];
        settings.setArrayIndex(index);
        settings.setValue(UserSettings::AlertCodeKey, alert.code);
        settings.setValue(UserSettings::AlertKindKey, KindName(alert.kind));
        settings.setValue(UserSettings::AlertValueKey, NumberToInvariantText(alert.value));
        settings.setValue(UserSettings::AlertArmedKey,
                          alert.armed ? QStringLiteral("true") : QStringLiteral("false"));
        settings.setValue(UserSettings::AlertLastFiredKey, alert.lastFired.isValid()
                                                               ? alert.lastFired.toUTC().toString(Qt::ISODate)
                                                               : QString());
    }
    settings.endArray();
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw FileError(QStringLiteral("could not store the alerts in %1: %2")
                            .arg(settings.fileName(), whyNotStored(settings.fileName()))
                            .toStdString());
    }
}
