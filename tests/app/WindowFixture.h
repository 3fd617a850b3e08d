#pragma once

#include "app/frmWatchList.h"
#include "app/modmain.h"
#include "tests/app/WindowControl.h"
#include "tests/support/TemporarySettings.h"

#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

// A real main window on a list file in a temporary folder, its message box, browser and file dialog replaced
// by recorders, and the settings store pointed at the same folder. The file dialog answers with the names in
// fileAnswers, in turn, and cancels once they run out.
struct WindowFixture {
    QTemporaryDir folder;
    std::unique_ptr<frmWatchList> window;
    QList<QPair<QString, MessageIcon>> messages;
    QStringList pagesOpened;
    QStringList fileAnswers;
    QList<QPair<FileDialogKind, QString>> fileAsks; // kind and caption

    QString listFile() const { return folder.filePath(QStringLiteral("watchlist.tvw")); }
    // Where the list goes when listFile() cannot be written.
    QString dataListFile() const { return folder.filePath(QStringLiteral("data/watchlist.tvw")); }

    void create(const std::optional<QuoteEndpoint>& endpoint = std::nullopt) {
        create(WatchListPlaces{listFile(), dataListFile()}, endpoint);
    }

    void create(const WatchListPlaces& places, const std::optional<QuoteEndpoint>& endpoint = std::nullopt) {
        window = std::make_unique<frmWatchList>(places, endpoint);
        modmain::frmWatchList = window.get();
        window->MsgBox = [this](const QString& text, MessageIcon icon) { messages.append({text, icon}); };
        window->OpenPage = [this](const QString& address) { pagesOpened.append(address); };
        window->PickFile = [this](FileDialogKind kind, const QString& caption) {
            fileAsks.append({kind, caption});
            return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        };
    }

    // Shows the window and waits until it has the keyboard; false when it never gets it.
    bool showActive() {
        window->show();
        return QTest::qWaitForWindowActive(window.get());
    }

    template <typename T = QWidget> T* control(const QString& name) const {
        return WindowControl<T>(*window, name);
    }
};

// What every window test shares: the settings store in a temporary folder for the whole run, and a fresh
// window on its own list for each test function. The hooks add what a test class needs around that.
class WindowTest : public QObject {
    Q_OBJECT
protected:
    QTemporaryDir settingsFolder_;
    std::unique_ptr<WindowFixture> f_;

    virtual void beforeFirstWindow() {}
    virtual void beforeEachWindow() {}
    // Where each window gets its quotes, asked after beforeEachWindow; none: the configured quote host.
    virtual std::optional<QuoteEndpoint> windowEndpoint() { return std::nullopt; }
    virtual void afterWindowCreated() {}
    virtual void afterWindowGone() {}

private slots:
    void initTestCase() {
        QVERIFY(settingsFolder_.isValid());
        TemporarySettings::UseIn(settingsFolder_.path());
        beforeFirstWindow();
    }
    void init() {
        beforeEachWindow();
        f_ = std::make_unique<WindowFixture>();
        QVERIFY(f_->folder.isValid());
        f_->create(windowEndpoint());
        afterWindowCreated();
    }
    void cleanup() {
        f_.reset();
        modmain::frmWatchList = nullptr;
        afterWindowGone();
    }
};
