// Runs the program's start-up procedure and plays the steps named on the command line through the window's
// widgets once the event loop runs. Writes what it was asked to report to standard output. Exits with Main's
// status; 99 when the unload left the window reference set, 98 when the window showed again after it was
// unloaded, 97 when a step could not be played, 96 when /proc could not be hidden. Every message box the
// window shows is answered at once and printed as "message=TEXT", its line breaks as spaces.
//
// With --without-proc before the steps, the program runs where /proc cannot be read: before anything starts
// a thread it takes a mount namespace of its own and covers /proc with an empty one. It needs to run as root
// of a user namespace of its own (unshare -r).
//
// Steps:
//   report                  prints the window's state as key=value lines
//   tips                    prints the window's caption and each row's code tooltip and accessible
//                           description, their lines joined by " / "
//   cells                   prints each row's cells from the code to the volume as shown, each picture's name
//                           after its cell's text, and the code's accessible description, its lines joined
//                           by " / "
//   settle                  lets the window run until a refresh has drawn "Update Complete", at most 5 s
//   add:CODE:EXCHANGE       types CODE, picks the exchange by its name, presses "Quote It"
//   interval:TEXT           clears the interval box and types TEXT key by key
//   update                  presses "Update Watchlist"
//   close-while-waiting     presses "Update Watchlist" and, while that refresh waits for the service, "Close"
//   nested-close-while-waiting  presses "Update Watchlist", while that waits presses it again, and while the
//                           nested refresh waits presses "Close"
//   close                   presses "Close"
#include "app/frmWatchList.h"
#include "app/modmain.h"
#include "downloader/Pump.h"
#include "tests/app/WindowControl.h"
#include "watchlist/GridControl.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sched.h>
#include <sys/mount.h>

namespace {

constexpr int ProcStillThere = 96;
constexpr int StepFailed = 97;
constexpr int ShownAfterUnload = 98;
constexpr int ReferenceKept = 99;

// Notices the window showing once it has been unloaded.
class ShowWatch : public QObject {
public:
    bool unloaded = false;
    bool shownAfterUnload = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (unloaded && event->type() == QEvent::Show) {
            shownAfterUnload = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void print(const QString& key, const QString& value) {
    std::printf("%s=%s\n", qPrintable(key), qPrintable(value));
}

void report(frmWatchList& window) {
    GridControl& grid = *WindowControl<GridControl>(window, "grdWatchList");
    print("rows", QString::number(grid.Rows()));
    for (int row = 1; row < grid.Rows(); ++row) {
        const bool picture = !grid.Cell(GridControl::CellPicture, row, 0).value<QPixmap>().isNull();
        print(QString("row%1").arg(row), grid.TextMatrix(row, 1) + (picture ? " picture" : " no-picture"));
    }
    print("txtTime", WindowControl<QLineEdit>(window, "txtTime")->text());
    print("lblNextUpdate", WindowControl<QLabel>(window, "lblNextUpdate")->text());
    std::fflush(stdout);
}

// A tooltip's text as it shows: rich text laid out as the tooltip lays it out, its lines apart.
QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

void reportTips(frmWatchList& window) {
    print("caption", window.windowTitle());
    const GridControl& grid = *WindowControl<GridControl>(window, "grdWatchList");
    for (int row = 1; row < grid.Rows(); ++row) {
        const QModelIndex code = grid.model()->index(row - 1, 1);
        print(QString("tip%1").arg(row),
              shownToolTip(code.data(Qt::ToolTipRole).toString()).replace(u'\n', QStringLiteral(" / ")));
        print(QString("description%1").arg(row),
              code.data(Qt::AccessibleDescriptionRole).toString().replace(u'\n', QStringLiteral(" / ")));
    }
    std::fflush(stdout);
}

void reportCells(frmWatchList& window) {
    const GridControl& grid = *WindowControl<GridControl>(window, "grdWatchList");
    for (int row = 1; row < grid.Rows(); ++row) {
        QStringList cells;
        for (int column = 1; column < grid.Cols(); ++column) {
            const QModelIndex cell = grid.model()->index(row - 1, column);
            QString text = cell.data(Qt::DisplayRole).toString();
            const QString picture = cell.data(Qt::AccessibleDescriptionRole).toString();
            if (column != 1 && !picture.isEmpty()) {
                text += " (" + picture + ")";
            }
            cells << text;
        }
        print(QString("cells%1").arg(row), cells.join(u'|'));
        const QModelIndex code = grid.model()->index(row - 1, 1);
        print(QString("note%1").arg(row),
              code.data(Qt::AccessibleDescriptionRole).toString().replace(u'\n', QStringLiteral(" / ")));
    }
    std::fflush(stdout);
}

// A refresh the window starts by itself shows on the bar as any other does.
void settle(frmWatchList& window) {
    const auto* bar = WindowControl<QWidget>(window, "picBar");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && !bar->accessibleDescription().startsWith("Update Complete")) {
        QTest::qWait(20);
    }
}

// The pump's own work, after whatever a step does at that point.
void pumpAsUsual() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Tells a pump of a network wait from the pumps between the downloader's first steps: the quote service of
// these runs holds every request far longer than this, so a pump this long after the start is a waiting one.
class WaitingPump {
public:
    void arm() {
        armed_ = true;
        clock_.start();
    }
    // True once, at the first pump of a wait after arm().
    bool reached() {
        if (!armed_ || clock_.elapsed() < 500) {
            return false;
        }
        armed_ = false;
        return true;
    }

private:
    bool armed_ = false;
    QElapsedTimer clock_;
};

// Presses "Update Watchlist" with atPump running at every pump of the refreshes it starts, before the pump
// does its own work.
void updateActingAtPumps(frmWatchList& window, const std::function<void()>& atPump) {
    SetPumpHook([&] {
        atPump();
        pumpAsUsual();
    });
    QTest::mouseClick(WindowControl<QPushButton>(window, "cmdUpdate"), Qt::LeftButton);
    SetPumpHook({});
}

bool play(frmWatchList& window, const QString& step) {
    const QStringList parts = step.split(u':');
    const QString& name = parts.first();
    if (name == "report") {
        report(window);
    } else if (name == "tips") {
        reportTips(window);
    } else if (name == "cells") {
        reportCells(window);
    } else if (name == "settle") {
        settle(window);
    } else if (name == "add" && parts.size() == 3) {
        const int exchange = WindowControl<QComboBox>(window, "cmbExchange")->findText(parts[2]);
        if (exchange < 0) {
            return false;
        }
        QTest::keyClicks(WindowControl<QLineEdit>(window, "txtCode"), parts[1]);
        WindowControl<QComboBox>(window, "cmbExchange")->setCurrentIndex(exchange);
        QTest::mouseClick(WindowControl<QPushButton>(window, "cmbGetQuote"), Qt::LeftButton);
    } else if (name == "interval" && parts.size() == 2) {
        QTest::keyClick(WindowControl<QLineEdit>(window, "txtTime"), Qt::Key_End);
        for (int i = 0; i < 100 && !WindowControl<QLineEdit>(window, "txtTime")->text().isEmpty(); ++i) {
            QTest::keyClick(WindowControl<QLineEdit>(window, "txtTime"), Qt::Key_Backspace);
        }
        QTest::keyClicks(WindowControl<QLineEdit>(window, "txtTime"), parts[1]);
    } else if (name == "update") {
        QTest::mouseClick(WindowControl<QPushButton>(window, "cmdUpdate"), Qt::LeftButton);
    } else if (name == "close-while-waiting") {
        WaitingPump waiting;
        waiting.arm();
        updateActingAtPumps(window, [&] {
            if (waiting.reached()) {
                WindowControl<QPushButton>(window, "cmdExit")->click();
            }
        });
    } else if (name == "nested-close-while-waiting") {
        WaitingPump waiting;
        WaitingPump nestedWaiting;
        waiting.arm();
        updateActingAtPumps(window, [&] {
            if (waiting.reached()) {
                nestedWaiting.arm();
                WindowControl<QPushButton>(window, "cmdUpdate")->click();
            } else if (nestedWaiting.reached()) {
                WindowControl<QPushButton>(window, "cmdExit")->click();
            }
        });
    } else if (name == "close") {
        QTest::mouseClick(WindowControl<QPushButton>(window, "cmdExit"), Qt::LeftButton);
    } else {
        return false;
    }
    return true;
}

} // namespace

// Mounts made here stay in this process's namespace and never reach the one it came from.
bool HideProc() {
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

int main(int argc, char* argv[]) {
    const bool withoutProc = argc > 1 && std::strcmp(argv[1], "--without-proc") == 0;
    if (withoutProc && !HideProc()) {
        std::perror("hiding /proc");
        return ProcStillThere;
    }
    QApplication application(argc, argv);
    const QStringList steps = application.arguments().mid(withoutProc ? 2 : 1);
    ShowWatch watch;
    bool stepsPlayed = true;
    QTimer::singleShot(0, [&] {
        frmWatchList* window = modmain::frmWatchList;
        if (!window) {
            stepsPlayed = false;
            QCoreApplication::exit(StepFailed);
            return;
        }
        window->MsgBox = [](const QString& text, MessageIcon) {
            print("message", QString(text).replace(u'\n', u' '));
            std::fflush(stdout);
        };
        window->installEventFilter(&watch);
        QObject::connect(window, &frmWatchList::Unloaded, &watch, [&] { watch.unloaded = true; });
        for (const QString& step : steps) {
            if (watch.unloaded) {
                break;
            }
            if (!play(*window, step)) {
                stepsPlayed = false;
                break;
            }
        }
        // However the steps ended, the program ends.
        if (!watch.unloaded) {
            window->close();
        }
    });
    const int status = modmain::Main();
    if (!stepsPlayed) {
        return StepFailed;
    }
    if (watch.shownAfterUnload) {
        return ShownAfterUnload;
    }
    return modmain::frmWatchList == nullptr ? status : ReferenceKept;
}
