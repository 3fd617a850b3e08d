/*
 * Turns plain notes into a rich-text tooltip, escaping before the join so the break tags survive.
 */
#include "NoteToolTip.h"

#include <QStringList>

QString NoteToolTip(const QString& notes) {
    QStringList lines = notes.split(u'\n');
    for (QString& line : lines) {
        line = line.toHtmlEscaped();
    }
    return QStringLiteral("<qt>") + lines.join(QStringLiteral("<br>"));
}
