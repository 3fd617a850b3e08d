#include "frmWatchList.h"

#include "alerts/DBusNotifier.h"
#include "app/AlertWatch.h"
#include "app/ClickLabel.h"
#include "app/FrameControl.h"
#include "app/Links.h"
#include "app/QuoteServiceStart.h"
#include "app/Resources.h"
#include "app/Seams.h"
#include "app/TabControl.h"
#include "chart/ChartWindows.h"
#include "common/Colours.h"
#include "common/ProgramFacts.h"
#include "common/Twips.h"
#include "quotes/PictureBox.h"
#include "schedule/IntervalKeyFilter.h"
#include "schedule/UpdateScheduler.h"
#include "watchlist/CodeSuggestions.h"
#include "watchlist/GridControl.h"
#include "watchlist/WatchListGrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// One minute: the tick stays the same whatever interval the user enters, since the scheduler does
// the counting.
constexpr int UpdateTickMs = 60000;

QFont ArialFont(double pointSize, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Returns the control with its own type, so creation, naming and placing fit in one assignment.
template <typename Control> Control* Place(Control* control, const char* name, const QRect& geometry) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// Keeps the designed top-left corner and fits the size to the text in the fonts at hand.
void SizeToText(QLabel* label) {
    label->resize(label->sizeHint());
}

// A plain label sized to its text.
QLabel* Caption(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = Place(new QLabel(text, parent), name, geometry);
    SizeToText(label);
    return label;
}

// A hidden image holding one of the grid's pictures.
QLabel* HiddenImage(QWidget* parent, const char* name, const QString& accessibleName, const QPixmap& picture,
                    const QRect& geometry) {
    // The label serves as a store: handlers fetch the picture back with pixmap(), so it must
    // outlive their use of it.
    auto* image = Place(new QLabel(parent), name, geometry);
    image->setPixmap(picture);
    image->setAccessibleName(accessibleName);
    image->hide();
    return image;
}
} // namespace

frmWatchList::frmWatchList(const WatchListPlaces& listPlaces, std::optional<QuoteEndpoint> endpoint)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      MsgBox(MessageBoxSeam(this)), OpenPage(BrowserSeam()), PickFile(FileDialogSeam(this)),
      listPlaces_(listPlaces), givenEndpoint_(std::move(endpoint)) {
    setObjectName(QStringLiteral("frmWatchList"));
    setWindowTitle(tr("Pellory - Provided by Tavrune Software"));
    setWindowIcon(ApplicationIcon());
    setFont(ArialFont(9));
    setFixedSize(PixelsFromTwips(10860), PixelsFromTwips(7500));

    createTabStrip();
    createQuickFrame();
    createLinks();
    createPictures();
    setFocusOrder();
    connectHandlers();
    txtCode->setFocus();
    charts_ = std::make_unique<ChartWindows>(this, ChartServiceFor(quoteEndpoint()));

    Form_Load();
}

// Defined here because the header only forward-declares AlertWatch and ChartWindows, and
// unique_ptr needs the complete types to delete them.
frmWatchList::~frmWatchList() = default;

QuoteEndpoint frmWatchList::quoteEndpoint() const {
    return givenEndpoint_ ? *givenEndpoint_ : ConfiguredQuoteEndpoint();
}

void frmWatchList::createTabStrip() {
    ctlTab = Place(new TabControl(this), "ctlTab", RectFromTwips(120, 165, 10650, 7215));
    // Arial stands in where the classic tab font is missing, rather than whatever the system would pick.
    const QString classicFont = QStringLiteral("MS Sans Serif");
    QFont tabFont(QFontDatabase::hasFamily(classicFont) ? classicFont : QStringLiteral("Arial"));
    tabFont.setPointSizeF(8.25);
    ctlTab->setFont(tabFont);
    // The tab pages inherit this palette and fill their own background, so they turn white too.
    QPalette white = ctlTab->palette();
    white.setColor(QPalette::Window, Qt::white);
    ctlTab->setPalette(white);
    ctlTab->setAutoFillBackground(true);

    // As a child of the strip, the picture is moved into its tab's page by SetPanel, which also
    // replaces this position with 0, 0. The size, 709 by 425 pixels, is that of the picture.
    imgAbout = Place(new ClickLabel(ctlTab), "imgAbout", RectFromTwips(960, 390, 10635, 6375));
    imgAbout->setPixmap(AdvertisementPicture());
    imgAbout->setCursor(HandCursor());
    imgAbout->setToolTip(tr("Click here to get more free tools form Tavrune"));
    imgAbout->setAccessibleName(tr("More free tools from Tavrune"));
    imgAbout->hide();
}

void frmWatchList::createQuickFrame() {
    // 10335 wide, not the 10290 first drawn, so the frame no longer cuts off the grid's right edge (10335)
    // and the Close button's (10305).
    fraQuick = Place(new FrameControl(tr("Enter code to add to watchlist"), this), "fraQuick",
                     RectFromTwips(180, 600, 10335, 6870));
    // The frame lies on the white tab page; its opaque controls match that page.
    QPalette white = fraQuick->palette();
    white.setColor(QPalette::Window, Qt::white);
    fraQuick->setPalette(white);

    Label[0] = Caption(fraQuick, "Label0", tr("Code"), RectFromTwips(870, 510, 450, 225));
    txtCode = Place(new QLineEdit(fraQuick), "txtCode", RectFromTwips(1515, 450, 1080, 330));
    txtCode->setAccessibleName(tr("Code"));
    cmbExchange = Place(new QComboBox(fraQuick), "cmbExchange", RectFromTwips(2670, 450, 3315, 345));
    cmbExchange->setAccessibleName(tr("Exchange"));
    // With the program's own service, the code box suggests codes for a company's name as the user types.
    if (CodeSearchCall search = quoteEndpoint().search) {
        new CodeSuggestions(*txtCode, *cmbExchange, std::move(search), this);
    }
    cmbGetQuote =
        Place(new QPushButton(tr("Quote It"), fraQuick), "cmbGetQuote", RectFromTwips(6120, 450, 1680, 345));

    Label[1] =
        Caption(fraQuick, "Label1", tr("Automatically Update Every"), RectFromTwips(390, 1095, 2205, 225));
    txtTime = Place(new QLineEdit(fraQuick), "txtTime", RectFromTwips(2670, 1020, 420, 330));
    txtTime->setAccessibleName(tr("Update interval in minutes"));
    Label[2] = Caption(fraQuick, "Label2", tr("minutes"), RectFromTwips(3195, 1095, 675, 225));
    lblNextUpdate = Place(new QLabel(fraQuick), "lblNextUpdate", RectFromTwips(4680, 1080, 5325, 240));
    lblNextUpdate->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblNextUpdate->setAutoFillBackground(true);

    grdWatchList = Place(new GridControl(fraQuick), "grdWatchList", RectFromTwips(270, 1545, 10065, 4395));
    grdWatchList->setAccessibleName(tr("Watch list"));
    // The program's own service writes a price with the decimals its instrument trades in; another host's
    // lines are shown as they always were.
    SetUpWatchListGrid(*grdWatchList,
                       OwnServiceRuns(quoteEndpoint()) ? PriceDecimals::AsNeeded : PriceDecimals::Column);
    // Tab leaves the grid for the next control rather than walking its cells.
    grdWatchList->setTabKeyNavigation(false);

    cmdUpdate = Place(new QPushButton(tr("&Update Watchlist"), fraQuick), "cmdUpdate",
                      RectFromTwips(6465, 6090, 1860, 300));
    cmdUpdate->setAccessibleName(tr("Update Watchlist"));
    cmdExit = Place(new QPushButton(tr("&Close"), fraQuick), "cmdExit", RectFromTwips(8445, 6090, 1860, 300));
    cmdExit->setAccessibleName(tr("Close"));

    picBar = Place(new PictureBox(fraQuick), "picBar", RectFromTwips(6435, 6480, 3855, 225));
    picBar->setAccessibleName(tr("Update progress"));
    picBar->setFocusPolicy(Qt::StrongFocus);

    tmrUpdate = new QTimer(fraQuick);
    tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
    tmrUpdate->setInterval(UpdateTickMs);
    tmrUpdate->start();
}

void frmWatchList::createLinks() {
    const auto link = [this](const char* name, const QString& text, const QRect& geometry) {
        auto* label = Place(new ClickLabel(text, fraQuick), name, geometry);
        // The bold font has to be set before SizeToText, which would otherwise measure the
        // narrower regular text and cut the link off.
        label->setFont(ArialFont(9, true));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ColourFromValue(ColourValue::Blue));
        label->setPalette(palette);
        label->setCursor(HandCursor());
        SizeToText(label);
        return label;
    };
    lblCodeLookup = link("lblCodeLookup", tr("Code Lookup"), RectFromTwips(1530, 120, 1110, 225));
    lblCodeLookup->setToolTip(tr("Click to lookup stock codes"));
    lblWeb = link("lblWeb", tr("View supported exchanges"), RectFromTwips(270, 6060, 2325, 225));
    lblWeb->setToolTip(tr("Click to view supported exchanges"));
    lblAbout = link("lblAbout", tr("About"), RectFromTwips(270, 6405, 495, 225));
}

void frmWatchList::createPictures() {
    imgDelete = HiddenImage(fraQuick, "imgDelete", tr("Delete"), DeletePicture(),
                            RectFromTwips(5685, 6060, 285, 285));
    imgUp =
        HiddenImage(fraQuick, "imgUp", tr("Up arrow"), UpArrowPicture(), RectFromTwips(5235, 6075, 150, 210));
    imgDown = HiddenImage(fraQuick, "imgDown", tr("Down arrow"), DownArrowPicture(),
                          RectFromTwips(6030, 6075, 150, 210));
    NameArrowPictures(*grdWatchList, imgUp->pixmap(), imgDown->pixmap());
    const QPixmap bell = BellPicture();
    grdWatchList->SetPictureName(bell, tr("Alert fired"));
    grdWatchList->SetRowPictures(imgUp->pixmap(), imgDown->pixmap(), bell);
    alerts_ = std::make_unique<AlertWatch>(
        std::make_unique<DBusNotifier>(QStringLiteral("Pellory"), QString::fromUtf8(Program::AppId)),
        QString::fromUtf8(Program::AppId));
}

void frmWatchList::setFocusOrder() {
    QWidget* const order[] = {txtCode, cmbExchange, cmbGetQuote, txtTime,     ctlTab,
                              picBar,  cmdUpdate,   cmdExit,     grdWatchList};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

// Connects the signals to the handlers, once, after all controls exist.
void frmWatchList::connectHandlers() {
    connect(cmdExit, &QPushButton::clicked, this, &frmWatchList::cmdExit_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmWatchList::cmdUpdate_Click);
    connect(cmbGetQuote, &QPushButton::clicked, this, &frmWatchList::cmbGetQuote_Click);
    // Enter in the one-line form presses its button.
    connect(txtCode, &QLineEdit::returnPressed, cmbGetQuote, &QPushButton::click);
    connect(grdWatchList, &GridControl::Click, this, &frmWatchList::grdWatchList_Click);
    connect(grdWatchList, &GridControl::DblClick, this, &frmWatchList::grdWatchList_DblClick);
    connect(grdWatchList, &GridControl::customContextMenuRequested, this,
            &frmWatchList::grdWatchList_ContextMenu);
    connect(lblAbout, &ClickLabel::Click, this, &frmWatchList::lblAbout_Click);
    connect(lblCodeLookup, &ClickLabel::Click, this, &frmWatchList::lblCodeLookup_Click);
    connect(lblWeb, &ClickLabel::Click, this, &frmWatchList::lblWeb_Click);
    connect(imgAbout, &ClickLabel::Click, this, &frmWatchList::imgAbout_Click);
    // Only hands over the controls and the refresh to run; Form_Load arms the scheduler after it
    // has put the stored interval into txtTime.
    scheduler_ = new UpdateScheduler(
        txtTime, lblNextUpdate, tmrUpdate, [this] { cmdUpdate_Click(); }, this);
    // setText sends no key press, so the stored interval that Form_Load writes does not pass
    // through this filter.
    txtTime->installEventFilter(new IntervalKeyFilter(txtTime));
}

void frmWatchList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownBefore_) {
        return;
    }
    shownBefore_ = true;
    // Decided by the list and interval the program started with; it runs once the window is on screen, so
    // the user sees the saved prices greyed while the new ones come.
    if (wantsRefreshAtStart()) {
        QTimer::singleShot(0, this, &frmWatchList::refreshAtStart);
    }
}

// Runs the unload step on the first close only. The event is accepted in every case, so a list
// that could not be saved does not keep the window open.
void frmWatchList::closeEvent(QCloseEvent* event) {
    if (!unloaded_) {
        // Set before Form_Unload, because a message box shown while saving runs an event loop in
        // which a second close could arrive. A refresh still in progress also reads this flag to
        // learn that it must stop.
        unloaded_ = true;
        Form_Unload();
        emit Unloaded();
    }
    event->accept();
}
