#include "app/ClickLabel.h"
#include "app/Seams.h"
#include "app/TabControl.h"
#include "common/ProgramFacts.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>
#include <QUrl>

namespace {
const QString ExpectedAbout = QStringLiteral(
    "Copyright Tavrune Software. Pellory is free software under the MIT licence: anyone may use, copy, "
    "change and pass it on under the terms of the licence that comes with it.\r\n\r\n"
    "This product includes Qt (https://www.qt.io/), libcurl (https://curl.se/libcurl/) and cpp-httplib "
    "(https://github.com/yhirose/cpp-httplib).\r\n\r\nProduct Version 1.0.0");

// What a message box showed before it was answered.
struct SeenBox {
    // Stays empty if no box was seen, so comparing the title also proves that a box appeared; the
    // icon cannot prove it, as NoIcon is a valid answer too.
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool applicationModal = false;
};

// Waits (a bounded number of polls) for a modal message box, notes what it shows and presses its OK.
void AnswerNextMessageBox(SeenBox& seen, int pollsLeft = 200) {
    QTimer::singleShot(25, [&seen, pollsLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (pollsLeft > 0) {
                AnswerNextMessageBox(seen, pollsLeft - 1);
            }
            return;
        }
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                box->windowModality() == Qt::ApplicationModal};
        box->button(QMessageBox::Ok)->click();
    });
}

// Receives the addresses the desktop would hand to a browser.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by the name given to setUrlHandler and passes it one QUrl,
    // so name and parameter must stay as they are.
    void open(const QUrl& url) { opened.append(url); }
};
} // namespace

// The About box and the three web links, through recorders and through the real message box and desktop.
class TestLinks : public WindowTest {
    Q_OBJECT

    void afterWindowCreated() override { QVERIFY(f_->showActive()); }

private slots:

    void aboutShowsLicenceCreditAndVersion() {
        QTest::mouseClick(WindowControl<ClickLabel>(*f_->window, "lblAbout"), Qt::LeftButton);
        QCOMPARE(f_->messages.size(), 1);
        QCOMPARE(f_->messages[0].first, ExpectedAbout);
        QCOMPARE(f_->messages[0].second, MessageIcon::None);

        // Blank lines part the text into notice, credits and version; the notice itself must be
        // one unbroken line.
        const QStringList paragraphs = f_->messages[0].first.split(QStringLiteral("\r\n\r\n"));
        QCOMPARE(paragraphs.size(), 3);
        QVERIFY(!paragraphs[0].contains(u'\n') && !paragraphs[0].contains(u'\r'));
        // The notice says what the licence beside the program says.
        QFile licence(QStringLiteral(PELLORY_LICENSE));
        QVERIFY(licence.open(QIODevice::ReadOnly));
        const QString licenceText = QString::fromUtf8(licence.readAll());
        // The licence's heading spells "License" while the notice writes "licence", so each text
        // is searched for its own spelling.
        QVERIFY(licenceText.startsWith(QStringLiteral("MIT License")));
        QVERIFY(licenceText.contains(QStringLiteral("Tavrune Software")));
        QVERIFY(paragraphs[0].contains(QStringLiteral("Tavrune Software")));
        QVERIFY(paragraphs[0].contains(QStringLiteral("MIT licence")));
        QCOMPARE(paragraphs[2], QStringLiteral("Product Version 1.0.0"));
        QVERIFY(f_->pagesOpened.isEmpty());
    }

    void linksOpenTheirPageOnEveryClick_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("address");
        QTest::newRow("imgAbout") << "imgAbout" << 1
                                  << QStringLiteral("http://%1/?TVA=1639").arg(Program::MakerSite);
        QTest::newRow("lblCodeLookup")
            << "lblCodeLookup" << 0 << QStringLiteral("http://%1/l").arg(Program::FinancePagesHost);
        QTest::newRow("lblWeb") << "lblWeb" << 0
                                << QStringLiteral("http://%1/exchanges").arg(Program::FinancePagesHost);
    }
    void linksOpenTheirPageOnEveryClick() {
        QFETCH(QString, name);
        QFETCH(int, tab);
        QFETCH(QString, address);
        QTabBar* bar = WindowControl<TabControl>(*f_->window, "ctlTab")->tabBar();
        // A label on the tab that is not selected is hidden and would fail the visibility check
        // below, so the row's tab is brought to the front first.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        auto* link = f_->control<ClickLabel>(name);
        // The name comes from the data row; testing for null first makes a wrong name a failed
        // check instead of a crash.
        QVERIFY(link && link->isVisible());
        QTest::mouseClick(link, Qt::LeftButton);
        QTest::mouseClick(link, Qt::LeftButton);
        // Two clicks must give the same address twice, so the first opening neither uses up nor
        // alters the link.
        QCOMPARE(f_->pagesOpened, QStringList({address, address}));
        QVERIFY(f_->messages.isEmpty());
    }

    void makerSiteMatchesTheSecondTab() {
        // The caption is built from the same constant as the address expected of imgAbout, which
        // keeps the text and the link in step.
        QCOMPARE(WindowControl<TabControl>(*f_->window, "ctlTab")->tabText(1),
                 QStringLiteral("More free tools from %1").arg(Program::MakerSite));
    }

    // Only a left press released inside the label counts. The release point is in the label's own
    // coordinates: for a label of 100 by 20 it is (110, 30), beyond the lower right corner. A
    // right click opens nothing either.
    void pressingAndLeavingIsNoClick() {
        ClickLabel* link = WindowControl<ClickLabel>(*f_->window, "lblWeb");
        QTest::mousePress(link, Qt::LeftButton);
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(link->width() + 10, link->height() + 10));
        QTest::mouseClick(link, Qt::RightButton);
        QVERIFY(f_->pagesOpened.isEmpty());
    }

    void aboutInTheRealMessageBox() {
        f_->window->MsgBox = MessageBoxSeam(f_->window.get());
        SeenBox seen;
        // Must come before the click, which returns only once the box has been answered.
        AnswerNextMessageBox(seen);
        QTest::mouseClick(WindowControl<ClickLabel>(*f_->window, "lblAbout"), Qt::LeftButton);
        QCOMPARE(seen.title, QStringLiteral("Brindlow"));
        // The recorder receives the text with \r\n, but the real box must show plain \n, so the
        // conversion belongs to the message box seam and not to the window.
        QCOMPARE(seen.text, QString(ExpectedAbout).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(seen.applicationModal);
    }

    void messageBoxIcons_data() {
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<QMessageBox::Icon>("shown");
        QTest::newRow("none") << MessageIcon::None << QMessageBox::NoIcon;
        QTest::newRow("information") << MessageIcon::Information << QMessageBox::Information;
    }
    void messageBoxIcons() {
        QFETCH(MessageIcon, icon);
        QFETCH(QMessageBox::Icon, shown);
        SeenBox seen;
        AnswerNextMessageBox(seen);
        // Called directly and without a parent window, so only the mapping from MessageIcon to the
        // box's icon is at work.
        MessageBoxSeam(nullptr)(QStringLiteral("Please enter a code to add to the watchlist."), icon);
        QCOMPARE(seen.title, QStringLiteral("Brindlow"));
        QCOMPARE(seen.text, QStringLiteral("Please enter a code to add to the watchlist."));
        QCOMPARE(seen.icon, shown);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void browserGetsTheAddressUnchanged() {
        BrowserRecorder browser;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        f_->window->OpenPage = BrowserSeam();
        QTest::mouseClick(WindowControl<ClickLabel>(*f_->window, "lblCodeLookup"), Qt::LeftButton);
        // Taken back before the checks: a failing check leaves the function at once, and the
        // handler would then still point to the destroyed recorder.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(browser.opened.size(), 1);
        QCOMPARE(browser.opened[0].toString(), QStringLiteral("http://%1/l").arg(Program::FinancePagesHost));
    }
};

PELLORY_TEST_MAIN(test_links, TestLinks, QApplication)
#include "test_links.moc"
