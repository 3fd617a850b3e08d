#pragma once

#include "alerts/Alert.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What fired for one code in one refresh, with the quote that made it fire.
struct CodeFired {
    QString code;
    QList<Alert> alerts;
    double last = 0;
    std::optional<double> change;
};

// One notification for the desktop.
struct Notice {
    QString title;
    QString body; // plain text; one line per alert
};

// Up to this many codes get a notification each; more get one summary.
inline constexpr int NoticesBeforeSummary = 5;

// One notice per code, naming each alert that fired with the price, or, when more codes fired than
// NoticesBeforeSummary, one summary naming how many and the first of them.
QList<Notice> NoticesFor(const QList<CodeFired>& fired);

// The line the code's note ends with while its bell shows: which alerts fired and when, e.g.
// "Alert fired: price at or above 12.5 at 14:32." (the date too when not today).
QString FiredNote(const QList<Alert>& alerts, const QDateTime& now);
