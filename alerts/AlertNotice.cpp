#include "AlertNotice.h"

#include "common/Errors.h"
#include "common/NumberText.h"
#include "core/RefreshFigures.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Alerts", text);
}

QString firedLine(const Alert& alert, double last, std::optional<double> change) {
    const QString price = PriceText(last);
    if (alert.kind != AlertKind::Move || !change) {
        return tr("Price %1: %2.").arg(price, ConditionText(alert));
    }
    double move = 0;
    try {
        move = PercentageMove(last, *change);
    } catch (const OverflowError&) {
    }
    const QString sign = move > 0 ? QStringLiteral("+") : QString();
    return tr("Price %1, %2 %: %3.").arg(price, sign + NumberToText(move), ConditionText(alert));
}

// Both times are turned to local time before their dates are compared, so "today" is the user's
// day and not the UTC one.
QString timeText(const QDateTime& time, const QDateTime& now) {
    const QDateTime local = time.toLocalTime();
    return local.date() == now.toLocalTime().date() ? local.toString(QStringLiteral("HH:mm"))
                                                    : local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

QList<Notice> NoticesFor(const QList<CodeFired>& fired) {
    QList<Notice> notices;
    if (fired.size() > NoticesBeforeSummary) {
        QStringList first;
        for (int index = 0; index < NoticesBeforeSummary; ++index) {
            first << fired[index].code;
        }
        notices << Notice{
            tr("Alerts for %1 codes").arg(fired.size()),
            tr("%1 and %2 more.").arg(first.join(QStringLiteral(", "))).arg(fired.size() - first.size())};
        return notices;
    }
    for (const CodeFired& code : fired) {
        QStringList lines;
        for (const Alert& alert : code.alerts) {
            lines << firedLine(alert, code.last, code.change);
        }
        notices << Notice{tr("Alert for %1").arg(code.code), lines.join(u'\n')};
    }
    return notices;
}

QString FiredNote(const QList<Alert>& alerts, const QDateTime& now) {
    QStringList parts;
    for (const Alert& alert : alerts) {
        parts << tr("%1 at %2").arg(ConditionText(alert), timeText(alert.lastFired, now));
    }
    if (parts.isEmpty()) {
        return {};
    }
    return (alerts.size() == 1 ? tr("Alert fired: %1.") : tr("Alerts fired: %1."))
        .arg(parts.join(QStringLiteral("; ")));
}
