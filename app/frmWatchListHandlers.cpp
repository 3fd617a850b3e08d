#include "app/frmWatchList.h"

#include "alerts/AlertDialog.h"
#include "app/AboutText.h"
#include "app/AlertWatch.h"
#include "app/ClickLabel.h"
#include "app/FrameControl.h"
#include "app/Links.h"
#include "app/TabControl.h"
#include "app/modmain.h"
#include "chart/ChartWindows.h"
#include "common/Errors.h"
#include "common/Guarded.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "core/Columns.h"
#include "quotes/QuoteMarks.h"
#include "quotes/QuoteRequest.h"
#include "quotes/WatchListRefresh.h"
#include "schedule/UpdateScheduler.h"
#include "watchlist/GridControl.h"
#include "watchlist/IntervalSetting.h"
#include "watchlist/ListTransfer.h"
#include "watchlist/WatchListGrid.h"
#include "watchlist/WatchListStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

// Each handler ends quietly at its first failing step, keeping what the steps before it did, and notes why.

void frmWatchList::Form_Load() noexcept {
    Guarded(lcList(), "loading the window", [this] {
        ctlTab->SetPanel(ctlTab->AddTab(QStringLiteral("1I"), tr("Your Watchlist")), fraQuick);
        ctlTab->SetPanel(ctlTab->AddTab(QStringLiteral("2I"), tr("More free tools from %1").arg(MakerSite())),
                         imgAbout);
        ctlTab->SetSelected(ctlTab->TabIndex(QStringLiteral("1I")));
        Catalogue.Fill(*cmbExchange);
        // Alerts that cannot be read cost only themselves: the list and the interval still load.
        Guarded(lcAlerts(), "reading the alerts", [this] { alerts_->Load(); });
        const QDateTime written =
            LoadWatchList(*grdWatchList, imgDelete->pixmap(), listPlaces_.file(), listPlaces_.other());
        // Saved prices may be days old: they show as old until a refresh replaces them.
        if (written.isValid()) {
            MarkSavedPricesStale(*grdWatchList, written);
        }
        txtTime->setText(ReadInterval());
        scheduler_->Arm();
    });
}

void frmWatchList::Form_Unload() noexcept {
    // A request waiting on a silent service would hold the closing program until it gives up.
    CancelQuoteRequests();
    // A refresh cut short by the closing may have fired or re-armed alerts that are not yet stored.
    alerts_->SaveIfChanged();
    Guarded(lcList(), "unloading the window", [this] {
        saveList();
        // Stored with "." in every locale, so it reads back as the same number wherever it is read.
        WriteInterval(NumberToInvariantText(NumberFromText(txtTime->text())));
        modmain::frmWatchList = nullptr;
    });
}

// A list that cannot go where it usually goes is kept in the data folder, and the user is told where and why.
void frmWatchList::saveList() {
    try {
        const SavedWatchList saved = SaveWatchList(*grdWatchList, listPlaces_);
        if (!saved.failure.isEmpty()) {
            MsgBox(tr("The watch list could not be saved where it is usually kept (%1).\n\n"
                      "It was saved to %2 instead, and is loaded from there while it is the newer.")
                       .arg(saved.failure, saved.fileName),
                   MessageIcon::Warning);
        }
    } catch (const FileError& failure) {
        MsgBox(tr("The watch list could not be saved (%1).").arg(QString::fromStdString(failure.what())),
               MessageIcon::Warning);
    }
}

void frmWatchList::cmdExit_Click() noexcept {
    close();
}

void frmWatchList::cmdUpdate_Click() noexcept {
    // The refresh pumps messages: the window may be unloaded, or even deleted, before it returns.
    const QPointer<frmWatchList> window(this);
    // This run's own: a refresh started inside it gathers and notifies its alerts by itself. The refresh
    // tells of a fresh quote only while the window is there and loaded.
    AlertRun run;
    // Rows keep their places while it runs: the headings do not sort.
    const GridControl::RefreshHold hold(grdWatchList);
    RefreshWatchList(
        {grdWatchList, picBar, [window] { return !window || window->unloaded_; }, quoteEndpoint()},
        [this, &run](int row, const QuoteRecord& quote) { alerts_->Check(run, *grdWatchList, row, quote); });
    if (window && !window->unloaded_) {
        alerts_->Finish(run);
        charts_->ListRefreshed();
    }
}

void frmWatchList::OpenAlertDialog(const QString& code) {
    alerts_->Seen(*grdWatchList, code);
    auto* dialog = new AlertDialog(code, alerts_->Book().Of(code), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        for (const quint64 id : dialog->Removed()) {
            alerts_->Book().Remove(id);
        }
        for (const Alert& alert : dialog->Added()) {
            alerts_->Book().Add(alert);
        }
        try {
            alerts_->Save();
        } catch (const FileError& failure) {
            MsgBox(tr("The alerts could not be saved (%1). They hold until the program ends.")
                       .arg(QString::fromStdString(failure.what())),
                   MessageIcon::Warning);
        }
    });
    dialog->open();
}

bool frmWatchList::wantsRefreshAtStart() noexcept {
    bool wanted = false;
    Guarded(lcRefresh(), "deciding on the refresh at start",
            [this, &wanted] { wanted = NumberFromText(txtTime->text()) > 0 && grdWatchList->Rows() > 1; });
    return wanted;
}

void frmWatchList::refreshAtStart() noexcept {
    if (!unloaded_) {
        cmdUpdate_Click();
    }
}

void frmWatchList::cmbGetQuote_Click() noexcept {
    AddEntry(*txtCode, *cmbExchange, *grdWatchList, Catalogue, imgDelete->pixmap(), MsgBox,
             [this] { cmdUpdate_Click(); });
}

void frmWatchList::grdWatchList_Click() noexcept {
    RemoveEntry(*grdWatchList);
}

// A double-click on a row's figures or code opens its chart; its delete picture removes the row at the
// first click.
void frmWatchList::grdWatchList_DblClick() noexcept {
    Guarded(lcList(), "opening a chart", [this] {
        const int row = grdWatchList->Row();
        if (grdWatchList->Col() != DeleteColumn && grdWatchList->HasEntry(row)) {
            OpenChart(grdWatchList->TextMatrix(row, CodeColumn));
        }
    });
}

void frmWatchList::OpenChart(const QString& code) {
    if (!code.isEmpty()) {
        charts_->Open(code);
    }
}

void frmWatchList::lblAbout_Click() noexcept {
    MsgBox(AboutText(), MessageIcon::None);
}

void frmWatchList::lblCodeLookup_Click() noexcept {
    OpenPage(CodeLookupPage());
}

void frmWatchList::lblWeb_Click() noexcept {
    OpenPage(ExchangesPage());
}

void frmWatchList::imgAbout_Click() noexcept {
    OpenPage(MakerHomePage());
}

void frmWatchList::fillGridMenu(QMenu& menu) {
    const QModelIndex current = grdWatchList->currentIndex();
    if (current.isValid() && current.column() != DeleteColumn) {
        const int column = current.column();
        QAction* sort = menu.addAction(tr("Sort by %1").arg(grdWatchList->TextMatrix(0, column)), this,
                                       [this, column] { mnuSort_Click(column); });
        sort->setObjectName(QStringLiteral("mnuSort"));
        sort->setEnabled(grdWatchList->CanSort());
    }
    // View row r is grid row r + 1.
    if (const int row = current.row() + 1; current.isValid() && grdWatchList->HasEntry(row)) {
        const QString code = grdWatchList->TextMatrix(row, CodeColumn);
        if (!code.isEmpty()) {
            menu.addAction(tr("Chart of %1…").arg(code), this, [this, code] { OpenChart(code); })
                ->setObjectName(QStringLiteral("mnuChart"));
            menu.addAction(tr("Alert for %1…").arg(code), this, [this, code] { OpenAlertDialog(code); })
                ->setObjectName(QStringLiteral("mnuAlert"));
        }
    }
    menu.addAction(tr("Export List…"), this, &frmWatchList::mnuExport_Click)
        ->setObjectName(QStringLiteral("mnuExport"));
    menu.addAction(tr("Import Codes…"), this, &frmWatchList::mnuImport_Click)
        ->setObjectName(QStringLiteral("mnuImport"));
}

void frmWatchList::grdWatchList_ContextMenu(const QPoint& at) noexcept {
    Guarded(lcList(), "opening the grid's menu", [&] {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("mnuGrid"));
        menu->setAccessibleName(tr("Watch list menu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fillGridMenu(*menu);
        if (!menu->actions().isEmpty()) {
            menu->setActiveAction(menu->actions().constFirst());
        }
        menu->popup(grdWatchList->viewport()->mapToGlobal(at));
    });
}

void frmWatchList::mnuSort_Click(int column) noexcept {
    grdWatchList->SortByColumn(column);
}

void frmWatchList::mnuExport_Click() noexcept {
    const QPointer<frmWatchList> window(this);
    const QString fileName = PickFile(FileDialogKind::Save, tr("Export List"));
    if (!window || unloaded_ || fileName.isEmpty()) {
        return;
    }
    Guarded(lcList(), "exporting the list", [&] {
        try {
            ExportWatchList(*grdWatchList, fileName);
        } catch (const FileError& failure) {
            MsgBox(tr("The list could not be exported (%1).").arg(QString::fromStdString(failure.what())),
                   MessageIcon::Warning);
        }
    });
}

void frmWatchList::mnuImport_Click() noexcept {
    const QPointer<frmWatchList> window(this);
    const QString fileName = PickFile(FileDialogKind::Open, tr("Import Codes"));
    if (!window || unloaded_ || fileName.isEmpty()) {
        return;
    }
    Guarded(lcList(), "importing codes", [&] {
        CodeImport import;
        try {
            import = ImportCodes(*grdWatchList, fileName, imgDelete->pixmap());
        } catch (const FileError& failure) {
            MsgBox(tr("The codes could not be imported (%1).").arg(QString::fromStdString(failure.what())),
                   MessageIcon::Warning);
            return;
        }
        if (!import.codes.isEmpty()) {
            cmdUpdate_Click();
        }
        // The refresh pumps messages: the window may have gone meanwhile.
        if (!window || unloaded_) {
            return;
        }
        MsgBox(ImportMessage(import), MessageIcon::Information);
    });
}
