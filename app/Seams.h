#pragma once

#include "common/MessageSeam.h"

#include <QString>

class QWidget;

// An application-modal message box captioned with the application title, OK only; returns when the user
// closes it.
ShowMessage MessageBoxSeam(QWidget* owner);

// Hands the address to the desktop's default browser; whether that worked is not looked at.
OpenUrl BrowserSeam();

// The platform's file dialog, application-modal: for Save it offers CSV files, adds ".csv" to a name without
// a suffix and asks before overwriting; for Open it takes an existing CSV or text file.
ChooseFile FileDialogSeam(QWidget* owner);
