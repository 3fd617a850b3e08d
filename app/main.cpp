#include "app/modmain.h"
#include "common/ProgramFacts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(Program::AppId));
    return modmain::Main();
}
