// Runs the program's start-up procedure and presses "Close" once the event loop runs. Exits with Main's
// status, or 99 when the window reference was not cleared by the unload.
#include "app/frmWatchList.h"
#include "app/modmain.h"
#include "tests/app/WindowControl.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTimer::singleShot(0, [] {
        if (modmain::frmWatchList && modmain::frmWatchList->isVisible()) {
            WindowControl<QPushButton>(*modmain::frmWatchList, "cmdExit")->click();
        }
    });
    const int status = modmain::Main();
    return modmain::frmWatchList == nullptr ? status : 99;
}
