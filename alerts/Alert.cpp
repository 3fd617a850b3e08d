#include "Alert.h"

#include "common/Errors.h"
#include "common/NumberText.h"
#include "core/RefreshFigures.h"

#include <QCoreApplication>
#include <cmath>

QString KindName(AlertKind kind) {
    switch (kind) {
    case AlertKind::Above:
        return QStringLiteral("above");
    case AlertKind::Below:
        return QStringLiteral("below");
    case AlertKind::Move:
        return QStringLiteral("move");
    }
    return {};
}

std::optional<AlertKind> KindFromName(const QString& name) {
    for (const AlertKind kind : {AlertKind::Above, AlertKind::Below, AlertKind::Move}) {
        if (name == KindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<bool> AlertHolds(const Alert& alert, double last, std::optional<double> change) {
    switch (alert.kind) {
    case AlertKind::Above:
        return last >= alert.value;
    case AlertKind::Below:
        return last <= alert.value;
    case AlertKind::Move:
        if (!change) {
            return std::nullopt;
        }
        try {
            // The move as the % Move column shows it, so the alert agrees with what the user reads.
            return std::fabs(PercentageMove(last, *change)) > alert.value;
        } catch (const OverflowError&) {
            return std::nullopt; // no previous close to move from
        }
    }
    return std::nullopt;
}

QString ConditionText(const Alert& alert) {
    switch (alert.kind) {
    case AlertKind::Above:
        return QCoreApplication::translate("Alerts", "price at or above %1").arg(PriceText(alert.value));
    case AlertKind::Below:
        return QCoreApplication::translate("Alerts", "price at or below %1").arg(PriceText(alert.value));
    case AlertKind::Move:
        return QCoreApplication::translate("Alerts", "a move beyond ±%1 %").arg(NumberToText(alert.value));
    }
    return {};
}
