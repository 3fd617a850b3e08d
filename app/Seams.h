#pragma once

#include "common/MessageSeam.h"

#include <QString>

class QWidget;

// The caption of every message box the program shows.
inline const QString ApplicationTitle = QStringLiteral("Brindlow");

// An application-modal message box captioned with the title, OK only; returns when the user closes it.
ShowMessage MessageBoxSeam(QWidget* owner);

// Hands the address to the desktop's default browser; whether that worked is not looked at.
OpenUrl BrowserSeam();
