#pragma once

#include "chart/ChartService.h"
#include "common/MessageSeam.h"
#include "quotes/QuoteEndpoint.h"
#include "watchlist/ExchangeCatalogue.h"
#include "watchlist/WatchListStore.h"

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class AlertWatch;
class ChartWindows;
class ClickLabel;
class FrameControl;
class GridControl;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class PictureBox;
class QTimer;
class TabControl;
class UpdateScheduler;

// The main window: the watch list with its inputs on the first tab, the maker's advertisement on the second.
// Creating it runs the load handler; closing it runs the unload handler once and hides it for good.
class frmWatchList : public QWidget {
    Q_OBJECT
public:
    // The list is read from the newer of the two places and saved to the usual one, or to the data folder's
    // when the usual one cannot be written. Quotes, charts and the code box's suggestions come from the
    // endpoint; without one, from the quote host configured at the time each is set up or asked.
    explicit frmWatchList(const WatchListPlaces& listPlaces,
                          std::optional<QuoteEndpoint> endpoint = std::nullopt);
    ~frmWatchList() override;

    // How the window shows a message, opens a web page and asks for a file; replaceable so nothing blocks or
    // starts a browser.
    ShowMessage MsgBox;
    OpenUrl OpenPage;
    ChooseFile PickFile;

    ExchangeCatalogue Catalogue;

    // Opens the alerts of the code, window-modal, and takes its bell from its rows; what the user sets is
    // stored when the dialog is accepted.
    void OpenAlertDialog(const QString& code);

    // Opens the code's chart window, or brings its open one to the front.
    void OpenChart(const QString& code);

public slots:
    void cmdExit_Click() noexcept;
    void cmdUpdate_Click() noexcept;
    void cmbGetQuote_Click() noexcept;
    void grdWatchList_Click() noexcept;
    void grdWatchList_DblClick() noexcept;
    void lblAbout_Click() noexcept;
    void lblCodeLookup_Click() noexcept;
    void lblWeb_Click() noexcept;
    void imgAbout_Click() noexcept;
    void grdWatchList_ContextMenu(const QPoint& at) noexcept;
    void mnuSort_Click(int column) noexcept;
    void mnuExport_Click() noexcept;
    void mnuImport_Click() noexcept;

signals:
    // The unload handler has run; the window is hidden and takes no further part.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TabControl* ctlTab;
    ClickLabel* imgAbout;
    FrameControl* fraQuick;
    ClickLabel* lblCodeLookup;
    std::array<QLabel*, 3> Label;
    QLineEdit* txtCode;
    QComboBox* cmbExchange;
    QPushButton* cmbGetQuote;
    QLineEdit* txtTime;
    QLabel* lblNextUpdate;
    GridControl* grdWatchList;
    ClickLabel* lblWeb;
    ClickLabel* lblAbout;
    QLabel* imgUp;
    QLabel* imgDelete;
    QLabel* imgDown;
    QPushButton* cmdUpdate;
    QPushButton* cmdExit;
    PictureBox* picBar;
    QTimer* tmrUpdate;

    void createTabStrip();
    void createQuickFrame();
    void createLinks();
    void createPictures();
    void setFocusOrder();
    void connectHandlers();
    void Form_Load() noexcept;
    void Form_Unload() noexcept;

    void saveList();
    // With an interval set, the saved prices are replaced at once rather than after the first interval.
    bool wantsRefreshAtStart() noexcept;
    void refreshAtStart() noexcept;
    // The grid's context menu, its entries in their order; the caller shows it.
    void fillGridMenu(QMenu& menu);
    // The endpoint the window was given, else the configured one as it is now.
    QuoteEndpoint quoteEndpoint() const;

    const WatchListPlaces listPlaces_;
    const std::optional<QuoteEndpoint> givenEndpoint_;
    bool unloaded_ = false;
    bool shownBefore_ = false;
    // Counts the timer's minutes and runs the refresh; it connects itself to txtTime and tmrUpdate.
    UpdateScheduler* scheduler_;
    std::unique_ptr<AlertWatch> alerts_;
    std::unique_ptr<ChartWindows> charts_;
};
