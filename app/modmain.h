#pragma once

class frmWatchList;

namespace modmain {

// The one main window while it is loaded; the unload handler clears it.
extern ::frmWatchList* frmWatchList;

// Prepares the platform's controls; true when that raised no error. Qt's widgets need no such step.
bool InitControls();

// Shows the main window and runs the program until the window has been unloaded; returns the exit status.
// A QApplication must exist.
int Main();

} // namespace modmain
