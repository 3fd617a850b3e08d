#pragma once

#include "common/MessageSeam.h"

#include <QString>

class QWidget;

// An application-modal message box captioned with the application title, OK only; returns when the user
// closes it.
ShowMessage MessageBoxSeam(QWidget* owner);

// Hands the address to the desktop's default browser; whether that worked is not looked at.
OpenUrl BrowserSeam();
