#include "IntervalKeyFilter.h"

#include "schedule/FilterNumericKey.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

bool passes(QChar character, QLineEdit* box) {
    // Characters beyond 0x7FFF turn negative, as a 16-bit key code would, and are discarded with the rest.
    auto code = static_cast<qint16>(character.unicode());
    FilterNumericKey(code, box);
    return code != 0;
}

// Ctrl+A to Ctrl+Z stand for the control codes 1 to 26, which some platforms leave out of the event's text.
QString typedText(const QKeyEvent& key) {
    if (!key.text().isEmpty()) {
        return key.text();
    }
    const bool control = key.modifiers().testFlag(Qt::ControlModifier);
    if (control && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) {
        return QString(QChar(key.key() - Qt::Key_A + 1));
    }
    return {};
}

} // namespace

bool IntervalKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        return rejectsKey(*static_cast<QKeyEvent*>(event), box);
    }
    if (event->type() == QEvent::InputMethod) {
        filterCommit(*static_cast<QInputMethodEvent*>(event), box);
    }
    return false;
}

bool IntervalKeyFilter::rejectsKey(const QKeyEvent& key, QLineEdit* box) {
    // Tab and Shift+Tab move the focus and Delete edits, though some platforms give them the text "\t" or
    // "\x7f".
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        break;
    }
    const QString text = typedText(key);
    // A key that types several characters at once goes through only when every one of them would.
    return std::any_of(text.cbegin(), text.cend(), [box](QChar c) { return !passes(c, box); });
}

// Text an input method commits is typed too: keep only the characters that would pass one by one.
void IntervalKeyFilter::filterCommit(QInputMethodEvent& input, QLineEdit* box) {
    QString kept;
    for (const QChar c : input.commitString()) {
        if (passes(c, box)) {
            kept.append(c);
        }
    }
    if (kept.size() != input.commitString().size()) {
        input.setCommitString(kept, input.replacementStart(), input.replacementLength());
    }
}
