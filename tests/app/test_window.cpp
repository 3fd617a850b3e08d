#include "app/ClickLabel.h"
#include "app/FrameControl.h"
#include "app/TabControl.h"
#include "common/Colours.h"
#include "common/Errors.h"
#include "common/Twips.h"
#include "quotes/PictureBox.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/GridControl.h"
#include "watchlist/IntervalSetting.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>

// The main window as the user meets it: controls, layout, fonts, focus, tabs and closing.
class TestWindow : public WindowTest {
    Q_OBJECT

    QWidget* control(const QString& name) const { return f_->control(name); }

private slots:

    void theWindowItself() {
        frmWatchList& window = *f_->window;
        QCOMPARE(window.objectName(), QStringLiteral("frmWatchList"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Pellory - Provided by Tavrune Software"));
        QCOMPARE(window.size(), QSize(724, 500));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(window.font().family(), QStringLiteral("Arial"));
        QCOMPARE(window.font().pointSizeF(), 9.0);
        QVERIFY(!window.font().bold());
        const QIcon icon = window.windowIcon();
        for (int size : {16, 24, 32, 48}) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        }
    }

    // The designed places are in twips, 1440 to the inch, which makes 15 to a pixel at 96 dots per
    // inch: cmdExit at 8445, 6090 with size 1860 x 300 becomes 563, 406 with size 124 x 20.
    void placesAndSizes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("twips");
        // Uses the control's name as the row's name too, so a failure report says which control is
        // out of place.
        const auto row = [](const char* name, const char* parent, int l, int t, int w, int h) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent)
                                << QRect(l, t, w, h);
        };
        row("fraQuick", "frmWatchList", 180, 600, 10335, 6870);
        row("ctlTab", "frmWatchList", 120, 165, 10650, 7215);
        row("cmdExit", "fraQuick", 8445, 6090, 1860, 300);
        row("cmdUpdate", "fraQuick", 6465, 6090, 1860, 300);
        row("picBar", "fraQuick", 6435, 6480, 3855, 225);
        row("txtTime", "fraQuick", 2670, 1020, 420, 330);
        row("cmbGetQuote", "fraQuick", 6120, 450, 1680, 345);
        row("cmbExchange", "fraQuick", 2670, 450, 3315, 345);
        row("txtCode", "fraQuick", 1515, 450, 1080, 330);
        row("grdWatchList", "fraQuick", 270, 1545, 10065, 4395);
        row("imgDelete", "fraQuick", 5685, 6060, 285, 285);
        row("imgUp", "fraQuick", 5235, 6075, 150, 210);
        row("imgDown", "fraQuick", 6030, 6075, 150, 210);
        row("lblNextUpdate", "fraQuick", 4680, 1080, 5325, 240);
    }
    // Runs once per control; the comparison is exact, with no tolerance for rounding.
    void placesAndSizes() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, twips);
        QWidget* widget = control(name);
        QVERIFY(widget);
        // geometry() is relative to the parent, so the right numbers under the wrong parent would
        // still put the control somewhere else. The parent is checked first for that reason.
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), RectFromTwips(twips.x(), twips.y(), twips.width(), twips.height()));
    }

    // Nothing on the first tab is cut off: every control the frame shows lies whole inside the frame and
    // inside the tab page, though the frame itself keeps its designed height, which reaches below the tabs.
    void nothingOnTheFirstTabIsClipped() {
        frmWatchList& window = *f_->window;
        QVERIFY(f_->showActive());
        auto* frame = WindowControl<FrameControl>(window, "fraQuick");
        auto* tabs = WindowControl<TabControl>(window, "ctlTab");
        QCOMPARE(frame->height(), PixelsFromTwips(6870));
        QVERIFY(frame->geometry().bottom() > tabs->geometry().bottom());
        const QRect page(tabs->currentWidget()->mapTo(&window, QPoint(0, 0)), tabs->currentWidget()->size());
        int checked = 0;
        for (QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible()) {
                continue;
            }
            ++checked;
            const QString name = control->objectName();
            QVERIFY2(frame->rect().contains(control->geometry()), qPrintable(name));
            QVERIFY2(page.contains(QRect(control->mapTo(&window, QPoint(0, 0)), control->size())),
                     qPrintable(name));
        }
        QVERIFY(checked >= 14);
    }

    // Labels sized to their text keep their designed corner; their size follows the font at hand, which
    // stays close to the designed one.
    void labelsSizedToText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");
        QTest::newRow("Label0") << "Label0"
                                << "Code" << QRect(870, 510, 450, 225);
        QTest::newRow("Label1") << "Label1"
                                << "Automatically Update Every" << QRect(390, 1095, 2205, 225);
        QTest::newRow("Label2") << "Label2"
                                << "minutes" << QRect(3195, 1095, 675, 225);
        QTest::newRow("lblAbout") << "lblAbout"
                                  << "About" << QRect(270, 6405, 495, 225);
        QTest::newRow("lblCodeLookup") << "lblCodeLookup"
                                       << "Code Lookup" << QRect(1530, 120, 1110, 225);
        QTest::newRow("lblWeb") << "lblWeb"
                                << "View supported exchanges" << QRect(270, 6060, 2325, 225);
    }
    // Position is compared exactly but size only within a margin, because the corner comes from
    // the design while the extent depends on the installed font.
    void labelsSizedToText() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        auto* label = f_->control<QLabel>(name);
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), WindowControl<FrameControl>(*f_->window, "fraQuick"));
        QCOMPARE(label->text(), text);
        const QRect designed = RectFromTwips(twips.x(), twips.y(), twips.width(), twips.height());
        QCOMPARE(label->pos(), designed.topLeft());
        // A label whose size equals its hint is neither cutting its text nor leaving spare room,
        // whichever font was picked.
        QCOMPARE(label->size(), label->sizeHint());
        // The margins are in pixels. Label1 is designed 2205 x 225 twips, that is 147 x 15 pixels,
        // so a width from 139 to 155 and a height from 9 to 21 pass.
        QVERIFY2(qAbs(label->width() - designed.width()) <= 8 &&
                     qAbs(label->height() - designed.height()) <= 6,
                 qPrintable(QStringLiteral("%1 x %2").arg(label->width()).arg(label->height())));
        QVERIFY(label->focusPolicy() == Qt::NoFocus);
    }

    // Button texts are listed with their ampersand, which marks the shortcut letter: Alt+C for
    // Close and Alt+U for Update Watchlist. The closing and update tests below press these keys,
    // so losing the ampersand breaks them as well.
    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("cmdExit") << "cmdExit"
                                 << "&Close";
        QTest::newRow("cmdUpdate") << "cmdUpdate"
                                   << "&Update Watchlist";
        QTest::newRow("cmbGetQuote") << "cmbGetQuote"
                                     << "Quote It";
        QTest::newRow("txtTime") << "txtTime"
                                 << "0";
        QTest::newRow("txtCode") << "txtCode"
                                 << "";
        // With no interval saved, the arming at start-up reports that nothing is scheduled.
        QTest::newRow("lblNextUpdate") << "lblNextUpdate"
                                       << "No updates scheduled";
    }
    void texts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget* widget = control(name);
        QVERIFY(widget);
        // Reads the text through Qt's property system, so that one check serves line edits,
        // buttons and labels, which share no text() in a common base class.
        QCOMPARE(widget->property("text").toString(), text);
    }

    void otherSettings() {
        frmWatchList& window = *f_->window;
        QCOMPARE(WindowControl<FrameControl>(window, "fraQuick")->title(),
                 QStringLiteral("Enter code to add to watchlist"));
        QVERIFY(WindowControl<QLabel>(window, "lblNextUpdate")->alignment() & Qt::AlignRight);
        QVERIFY(WindowControl<QLabel>(window, "lblNextUpdate")->autoFillBackground());
        QVERIFY(!WindowControl<QComboBox>(window, "cmbExchange")->isEditable());
        QCOMPARE(WindowControl<QComboBox>(window, "cmbExchange")->count(), 50);
        QCOMPARE(WindowControl<QComboBox>(window, "cmbExchange")->currentIndex(), -1);
        QCOMPARE(WindowControl<QComboBox>(window, "cmbExchange")->itemText(7),
                 QStringLiteral("Australian Stock Exchange (ASX)"));
        QCOMPARE(WindowControl<GridControl>(window, "grdWatchList")->font().family(),
                 QStringLiteral("Arial"));
        QCOMPARE(WindowControl<GridControl>(window, "grdWatchList")->font().pointSizeF(), 8.25);
        QCOMPARE(WindowControl<GridControl>(window, "grdWatchList")->Rows(), 1);
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->font().pointSizeF(), 8.25);
        QVERIFY(QStringList({"MS Sans Serif", "Arial"})
                    .contains(WindowControl<TabControl>(window, "ctlTab")->font().family()));
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->palette().color(QPalette::Window),
                 QColor(Qt::white));
        QCOMPARE(WindowControl<QTimer>(window, "tmrUpdate")->objectName(), QStringLiteral("tmrUpdate"));
        QCOMPARE(WindowControl<QTimer>(window, "tmrUpdate")->parent(),
                 WindowControl<FrameControl>(window, "fraQuick"));
        QCOMPARE(WindowControl<QTimer>(window, "tmrUpdate")->interval(), 60000);
        QVERIFY(!WindowControl<QTimer>(window, "tmrUpdate")
                     ->isActive()); // switched off by the arming: no interval is saved
        QCOMPARE(WindowControl<QLabel>(window, "imgDelete")->pixmap().size(), QSize(19, 19));
        QCOMPARE(WindowControl<QLabel>(window, "imgUp")->pixmap().size(), QSize(10, 14));
        QCOMPARE(WindowControl<QLabel>(window, "imgDown")->pixmap().size(), QSize(10, 14));
        QCOMPARE(WindowControl<ClickLabel>(window, "imgAbout")->pixmap().size(), QSize(709, 425));
        for (QWidget* image : {(QWidget*)WindowControl<QLabel>(window, "imgDelete"),
                               (QWidget*)WindowControl<QLabel>(window, "imgUp"),
                               (QWidget*)WindowControl<QLabel>(window, "imgDown")}) {
            QVERIFY(image->isHidden());
        }
    }

    void linkStyle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("lblAbout") << "lblAbout"
                                  << "";
        QTest::newRow("lblCodeLookup") << "lblCodeLookup"
                                       << "Click to lookup stock codes";
        QTest::newRow("lblWeb") << "lblWeb"
                                << "Click to view supported exchanges";
    }
    void linkStyle() {
        QFETCH(QString, name);
        QFETCH(QString, toolTip);
        QWidget* label = control(name);
        QVERIFY(label);
        QCOMPARE(label->font().family(), QStringLiteral("Arial"));
        QCOMPARE(label->font().pointSizeF(), 9.0);
        QVERIFY(label->font().bold());
        // The two colour checks guard different things: the first ties the label to the shared
        // blue, the second fixes what that blue is, so a change to the conversion is noticed even
        // if label and constant still agree.
        QCOMPARE(label->palette().color(QPalette::WindowText), ColourFromValue(ColourValue::Blue));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 192));
        QVERIFY(!label->autoFillBackground());
        // Qt reports this shape for a cursor made from a picture, so a standard pointing hand
        // would fail here.
        QCOMPARE(label->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(label->cursor().pixmap().size(), QSize(32, 32));
        QCOMPARE(label->toolTip(), toolTip);
    }

    void advertisementPicture() {
        frmWatchList& window = *f_->window;
        QCOMPARE(WindowControl<ClickLabel>(window, "imgAbout")->toolTip(),
                 QStringLiteral("Click here to get more free tools form Tavrune"));
        QCOMPARE(WindowControl<ClickLabel>(window, "imgAbout")->cursor().shape(), Qt::BitmapCursor);
        // Being a descendant of the tab control is what lets the picture appear and vanish with
        // its tab.
        QVERIFY(WindowControl<TabControl>(window, "ctlTab")
                    ->isAncestorOf(WindowControl<ClickLabel>(window, "imgAbout")));
        QCOMPARE(WindowControl<ClickLabel>(window, "imgAbout")->size(), QSize(709, 425));
    }

    // Names a screen reader would speak. Line edits, the combo box, the grid and the progress bar
    // show no caption of their own, so their names are worded here. Button names drop the
    // ampersand that texts_data() expects in the visible text.
    void accessibleNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("txtCode") << "txtCode"
                                 << "Code";
        QTest::newRow("cmbExchange") << "cmbExchange"
                                     << "Exchange";
        QTest::newRow("txtTime") << "txtTime"
                                 << "Update interval in minutes";
        QTest::newRow("grdWatchList") << "grdWatchList"
                                      << "Watch list";
        QTest::newRow("picBar") << "picBar"
                                << "Update progress";
        QTest::newRow("cmdExit") << "cmdExit"
                                 << "Close";
        QTest::newRow("cmdUpdate") << "cmdUpdate"
                                   << "Update Watchlist";
        QTest::newRow("cmbGetQuote") << "cmbGetQuote"
                                     << "Quote It";
        QTest::newRow("lblAbout") << "lblAbout"
                                  << "About";
        QTest::newRow("lblCodeLookup") << "lblCodeLookup"
                                       << "Code Lookup";
        QTest::newRow("lblWeb") << "lblWeb"
                                << "View supported exchanges";
        QTest::newRow("Label1") << "Label1"
                                << "Automatically Update Every";
        QTest::newRow("fraQuick") << "fraQuick"
                                  << "Enter code to add to watchlist";
    }
    void accessibleNames() {
        QFETCH(QString, name);
        QFETCH(QString, spoken);
        QWidget* widget = control(name);
        QVERIFY(widget);
        // The interface belongs to Qt's accessibility cache, so the test must not delete it. It is
        // null for a widget Qt has no accessible interface for, hence the check before use.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), spoken);
    }

    void startsOnTheWatchListTab() {
        frmWatchList& window = *f_->window;
        QVERIFY(f_->showActive());
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->count(), 2);
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->tabText(0), QStringLiteral("Your Watchlist"));
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->tabText(1),
                 QStringLiteral("More free tools from www.example.com"));
        // Tabs are looked up by a text key that starts from 1, while the index returned starts
        // from 0.
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->TabIndex(QStringLiteral("1I")), 0);
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->TabIndex(QStringLiteral("2I")), 1);
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->currentIndex(), 0);
        QVERIFY(!WindowControl<TabControl>(window, "ctlTab")->tabsClosable());
        QVERIFY(!WindowControl<TabControl>(window, "ctlTab")->usesScrollButtons());
        QVERIFY(WindowControl<FrameControl>(window, "fraQuick")->isVisible());
        QVERIFY(!WindowControl<ClickLabel>(window, "imgAbout")->isVisible());
        // The focus widget is null unless one of the program's windows is active, so this depends
        // on showActive() above.
        QCOMPARE(QApplication::focusWidget(), WindowControl<QLineEdit>(window, "txtCode"));
    }

    // With two tabs the valid indexes are 0 and 1, so 2 and -1 are the nearest values outside at
    // either end. Unknown keys and bad indexes raise the same error type.
    void unknownTabsAreRefused() {
        TabControl& tabs = *WindowControl<TabControl>(*f_->window, "ctlTab");
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError, tabs.TabIndex(QStringLiteral("3I")));
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError, tabs.SetSelected(2));
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError,
                                 tabs.SetPanel(-1, WindowControl<ClickLabel>(*f_->window, "imgAbout")));
        // A refused call must leave the selection as it was, not half changed.
        QCOMPARE(tabs.currentIndex(), 0);
    }

    void tabsSwapTheirPanels() {
        frmWatchList& window = *f_->window;
        QVERIFY(f_->showActive());
        const QList<QWidget*> watchListControls = {WindowControl<FrameControl>(window, "fraQuick"),
                                                   WindowControl<QLineEdit>(window, "txtCode"),
                                                   WindowControl<QComboBox>(window, "cmbExchange"),
                                                   WindowControl<QPushButton>(window, "cmbGetQuote"),
                                                   WindowControl<QLineEdit>(window, "txtTime"),
                                                   WindowControl<GridControl>(window, "grdWatchList"),
                                                   WindowControl<QPushButton>(window, "cmdUpdate"),
                                                   WindowControl<QPushButton>(window, "cmdExit"),
                                                   WindowControl<PictureBox>(window, "picBar"),
                                                   WindowControl<ClickLabel>(window, "lblAbout")};
        QTabBar* bar = WindowControl<TabControl>(window, "ctlTab")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->currentIndex(), 1);
        QVERIFY(WindowControl<ClickLabel>(window, "imgAbout")->isVisible());
        QVERIFY(WindowControl<TabControl>(window, "ctlTab")
                    ->geometry()
                    .contains(WindowControl<ClickLabel>(window, "imgAbout")->mapTo(&window, QPoint(0, 0))));
        for (QWidget* widget : watchListControls) {
            QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
        }

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QCOMPARE(WindowControl<TabControl>(window, "ctlTab")->currentIndex(), 0);
        QVERIFY(!WindowControl<ClickLabel>(window, "imgAbout")->isVisible());
        for (QWidget* widget : watchListControls) {
            QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
        }
    }

    void focusOrder() {
        frmWatchList& window = *f_->window;
        QVERIFY(f_->showActive());
        // Nine controls, with the first one repeated at the end, so the ninth Tab press proves
        // that the focus wraps round.
        const QList<QWidget*> order = {WindowControl<QLineEdit>(window, "txtCode"),
                                       WindowControl<QComboBox>(window, "cmbExchange"),
                                       WindowControl<QPushButton>(window, "cmbGetQuote"),
                                       WindowControl<QLineEdit>(window, "txtTime"),
                                       WindowControl<TabControl>(window, "ctlTab"),
                                       WindowControl<PictureBox>(window, "picBar"),
                                       WindowControl<QPushButton>(window, "cmdUpdate"),
                                       WindowControl<QPushButton>(window, "cmdExit"),
                                       WindowControl<GridControl>(window, "grdWatchList"),
                                       WindowControl<QLineEdit>(window, "txtCode")};
        QCOMPARE(QApplication::focusWidget(), order.first());
        // Starts at 1 because entry 0 already has the focus. Each key goes to whichever widget
        // holds the focus at that moment, so the steps build on one another and the first wrong
        // one ends the test.
        for (int step = 1; step < order.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // A widget may pass its focus on to another, so a match through the proxy counts in
            // either direction. At step 4 the expected widget is the tab control, but QTabWidget
            // hands the focus to its tab bar, which is what focusWidget() returns.
            QVERIFY2(focus == order[step] || focus->focusProxy() == order[step] ||
                         order[step]->focusProxy() == focus,
                     qPrintable(
                         QStringLiteral("step %1: %2").arg(step).arg(focus ? focus->objectName() : "none")));
        }
    }

    void onlyTheListedControlsTakeTheFocus() {
        frmWatchList& window = *f_->window;
        for (QWidget* widget : {(QWidget*)WindowControl<FrameControl>(window, "fraQuick"),
                                (QWidget*)WindowControl<QLabel>(window, "Label0"),
                                (QWidget*)WindowControl<QLabel>(window, "Label1"),
                                (QWidget*)WindowControl<QLabel>(window, "Label2"),
                                (QWidget*)WindowControl<QLabel>(window, "lblNextUpdate"),
                                (QWidget*)WindowControl<ClickLabel>(window, "lblAbout"),
                                (QWidget*)WindowControl<ClickLabel>(window, "lblWeb"),
                                (QWidget*)WindowControl<ClickLabel>(window, "lblCodeLookup"),
                                (QWidget*)WindowControl<ClickLabel>(window, "imgAbout"),
                                (QWidget*)WindowControl<QLabel>(window, "imgDelete"),
                                (QWidget*)WindowControl<QLabel>(window, "imgUp"),
                                (QWidget*)WindowControl<QLabel>(window, "imgDown")}) {
            QVERIFY2(widget->focusPolicy() == Qt::NoFocus, qPrintable(widget->objectName()));
        }
    }

    void closing_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Close button") << 0;
        QTest::newRow("Alt+C") << 1;
        QTest::newRow("close box") << 2;
    }
    void closing() {
        QFETCH(int, how);
        frmWatchList& window = *f_->window;
        QVERIFY(f_->showActive());
        QSignalSpy unloaded(&window, &frmWatchList::Unloaded);
        WindowControl<QLineEdit>(window, "txtTime")->setText(QStringLiteral("7x"));
        if (how == 0) {
            QTest::mouseClick(WindowControl<QPushButton>(window, "cmdExit"), Qt::LeftButton);
        } else if (how == 1) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        } else {
            window.close();
        }
        // A shortcut presses the button with a short animation, so the click comes a moment later.
        QTRY_COMPARE(unloaded.count(), 1);
        QVERIFY(!window.isVisible());
        QVERIFY(QFile::exists(f_->listFile()));
        QCOMPARE(ReadInterval(), QStringLiteral("7"));
        QCOMPARE(modmain::frmWatchList, nullptr);

        window.close();
        QCOMPARE(unloaded.count(), 1);
    }

    void altUPressesUpdate() {
        frmWatchList& window = *f_->window;
        QVERIFY(f_->showActive());
        // Listens to the button's own signal, so the test shows that the key reaches the button
        // and says nothing about what the update then does.
        QSignalSpy pressed(WindowControl<QPushButton>(window, "cmdUpdate"), &QPushButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        // Polls while events are processed, since a click made by a shortcut arrives only after
        // the button's animation; a plain comparison right after the key would still see 0.
        QTRY_COMPARE(pressed.count(), 1);
        QVERIFY(window.isVisible());
    }
};

// Widgets need a QApplication, not a plain core application. The moc include has to come after the
// class, because Q_OBJECT in a source file needs its generated code, and with it the list of test
// slots, compiled in the same unit.
PELLORY_TEST_MAIN(test_window, TestWindow, QApplication)
#include "test_window.moc"
