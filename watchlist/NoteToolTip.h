#pragma once

#include <QString>

// The tooltip text that shows notes, one a line, as their characters. Notes hold outside text (a service's
// reason, a code), and Qt takes a tooltip that looks like markup for markup: each line is escaped, the lines
// are joined by line breaks, and the whole is marked as rich text, so that an escaped line that no longer
// looks like markup still shows "<" and not "&lt;".
QString NoteToolTip(const QString& notes);
