#include "modmain.h"

#include "WatchListStore.h"
#include "frmWatchList.h"

#include <QApplication>
#include <memory>

namespace modmain {

::frmWatchList* frmWatchList = nullptr;

bool InitControls() {
    return true;
}

int Main() {
    InitControls();
    frmWatchList = new ::frmWatchList(WatchListFiles());
    // Handlers may still be running when the window unloads, so it is only hidden then and deleted here.
    const std::unique_ptr<::frmWatchList> window(frmWatchList);
    QObject::connect(window.get(), &::frmWatchList::Unloaded, qApp, [] { QCoreApplication::exit(0); });
    window->show();
    return QApplication::exec();
}

} // namespace modmain
