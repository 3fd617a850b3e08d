#pragma once

#include <QLineEdit>
#include <QtGlobal>

// Lets backspace (8), the digits and the colon (48 to 58) through and sets every other character code to 0,
// which discards the key. The box is not consulted: whether a key passes depends on the key alone.
void FilterNumericKey(qint16& keyCode, QLineEdit* box);
