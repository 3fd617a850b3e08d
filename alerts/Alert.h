#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// What an alert watches: the last price reaching a value from below or above, or the move against the
// previous close going beyond a number of per cent either way.
enum class AlertKind { Above, Below, Move };

// One alert of a code. It is armed when made, fires once when its condition holds on a fresh quote, and is
// armed again by a fresh quote on which its condition does not hold.
struct Alert {
    QString code;
    AlertKind kind = AlertKind::Above;
    double value = 0; // a price, or per cent for a move
    bool armed = true;
    QDateTime lastFired; // invalid when it never fired
    quint64 id = 0;      // tells alerts apart while the program runs; not stored
};

// The names the settings file keeps: "above", "below", "move".
QString KindName(AlertKind kind);
std::optional<AlertKind> KindFromName(const QString& name);

// Whether the alert's condition holds for a quote; none when the quote cannot tell, as for a move without a
// change or without a previous close.
std::optional<bool> AlertHolds(const Alert& alert, double last, std::optional<double> change);

// The condition in words, e.g. "price at or above 12.5" or "a move beyond ±5 %".
QString ConditionText(const Alert& alert);
