#include "modmain.h"

#include "app/QuoteServiceStart.h"
#include "app/frmWatchList.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "watchlist/WatchListStore.h"

#include <QApplication>
#include <memory>

namespace modmain {

::frmWatchList* frmWatchList = nullptr;

bool InitControls() {
    return true;
}

int Main() {
    InitControls();
    // Running before the window loads and stopping after it is gone.
    const StartedQuoteService quotes = StartQuoteService();
    frmWatchList = new ::frmWatchList(WatchListFiles(), quotes.endpoint);
    if (quotes.endpoint.demo) {
        frmWatchList->setWindowTitle(frmWatchList->windowTitle() +
                                     QCoreApplication::translate("modmain", " - demo prices"));
    }
    // Handlers may still be running when the window unloads, so it is only hidden then and deleted here.
    const std::unique_ptr<::frmWatchList> window(frmWatchList);
    QObject::connect(window.get(), &::frmWatchList::Unloaded, qApp, [] { QCoreApplication::exit(0); });
    window->show();
    return QApplication::exec();
}

} // namespace modmain
