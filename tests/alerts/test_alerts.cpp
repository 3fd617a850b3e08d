#include "alerts/AlertDialog.h"
#include "alerts/DBusNotifier.h"
#include "common/ProgramFacts.h"
#include "core/Columns.h"
#include "core/QuoteLine.h"
#include "core/QuoteProtocol.h"
#include "core/UserSettings.h"
#include "quotes/PictureBox.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/GridControl.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <httplib.h>
#include <map>
#include <optional>

namespace {

// The bell beside the row's code.
bool HasAlertMark(const GridControl& grid, int row) {
    return !grid.Cell(GridControl::CellPicture, row, CodeColumn).value<QPixmap>().isNull();
}

// A key of an element of the alerts array as the settings file spells it within the array: "1/code".
QString element(int number, QLatin1StringView key) {
    return QStringLiteral("%1/%2").arg(number).arg(key);
}

// The quote service's protocol on loopback, answering each code with the price set for it: a test server on
// the service's own library, so a test can move prices between refreshes. Stops when destroyed.
class PriceServer {
public:
    PriceServer() {
        const std::string path(QuoteProtocol::Path);
        server_.Get(path, [this](const httplib::Request& request, httplib::Response& response) {
            const std::string symbol = request.get_param_value("symbols");
            const QMutexLocker lock(&mutex_);
            if (!lines_.contains(symbol)) {
                response.status = 404;
                return;
            }
            response.set_content(lines_.at(symbol), "text/csv");
        });
        loopback_.emplace(server_);
    }
    QString hostPort() const { return loopback_->hostPort(); }
    // The change as a number, or "N/A" for none; the last price stands for the day's open, high and low too.
    void set(const QString& code, double last, const QString& change) {
        QuoteLineFigures figures;
        figures.code = code.toStdString();
        figures.last = figures.open = figures.high = figures.low = LineFigure::Of(last, MostDecimals);
        if (change != QStringLiteral("N/A")) {
            figures.change = LineFigure::Of(change.toDouble(), MostDecimals);
        }
        figures.volume = 1000;
        figures.lastTrade = QDateTime(QDate(2026, 12, 16), QTime(16, 0), Qt::UTC);
        const QMutexLocker lock(&mutex_);
        lines_[figures.code] = QuoteLine(figures);
    }

private:
    static constexpr int MostDecimals = 8;
    httplib::Server server_;
    QMutex mutex_;
    std::map<std::string, std::string> lines_;
    // Last, so it stops serving before the rest goes.
    std::optional<LoopbackServer> loopback_;
};

// The notification service stand-in in a process of its own on the test's private session bus.
class StandIn {
public:
    StandIn(const QString& record, bool hang) : record_(record) {
        process_.start(QStringLiteral(NOTIFICATION_STANDIN),
                       hang ? QStringList{record, QStringLiteral("hang")} : QStringList{record});
    }
    ~StandIn() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(30000)) {
            process_.kill();
        }
        process_.waitForFinished();
    }
    bool ready() {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(60000)) {
                return false;
            }
        }
        return process_.readLine().trimmed() == "ready";
    }
    QList<QJsonObject> calls() const {
        QFile file(record_);
        QList<QJsonObject> calls;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    calls << QJsonDocument::fromJson(line).object();
                }
            }
        }
        return calls;
    }

private:
    QString record_;
    QProcess process_;
};

// What the alert log says, for the tests that look.
QStringList alertLog;
QtMessageHandler previousHandler = nullptr;
void keepAlertLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QByteArray(context.category) == "pellory.alerts") {
        alertLog << message;
    }
    previousHandler(type, context, message);
}

// Marks the end of the calls in callsSoFar(). It must differ from every real title; the ones
// expected here begin with "Alert".
const QString Sentinel = QStringLiteral("sentinel");

} // namespace

// Alerts through the real window: set in their dialog, checked by real refreshes against a quote server on
// loopback, and sent over a private session bus to a notification service stand-in.
class TestAlerts : public WindowTest {
    Q_OBJECT
    std::unique_ptr<PriceServer> prices_;
    // Null in the tests that run without a notification service.
    std::unique_ptr<StandIn> standIn_;

    // Looked up on each use, since restart() replaces the window and every control in it.
    GridControl* grid() const { return f_->control<GridControl>(QStringLiteral("grdWatchList")); }

    void addCodes(const QStringList& codes) {
        for (const QString& code : codes) {
            grid()->AddItem(u'\t' + code);
        }
    }

    // The tests look at the grid straight after this call, so they rely on the click returning
    // only when the refresh is done.
    void refresh() { f_->control<QPushButton>(QStringLiteral("cmdUpdate"))->click(); }

    void restart() {
        f_->window->close();
        f_->window.reset();
        f_->create();
    }

    // Gives null when the window has no alert dialog among its children, which is why callers
    // check the result before they use it.
    AlertDialog* openDialog(const QString& code) {
        f_->window->OpenAlertDialog(code);
        return f_->window->findChild<AlertDialog*>();
    }

    // Sets one alert through the dialog, as the user does.
    void setAlert(const QString& code, const QString& field, const QString& value) {
        AlertDialog* dialog = openDialog(code);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>(field)->setText(value);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QVERIFY(!dialog->isVisible());
        // Carries out deletions that were put off until the event loop runs, so that the next
        // openDialog() does not find the closed dialog among the window's children.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The old process has to be gone before the new one starts, because only one can own the
    // service name on the bus. Assigning alone would build the new one first and end the old one
    // afterwards.
    bool startStandIn(bool hang = false) {
        standIn_.reset();
        standIn_ = std::make_unique<StandIn>(f_->folder.filePath(QStringLiteral("calls.jsonl")), hang);
        return standIn_->ready();
    }

    // The calls the stand-in got before a sentinel sent now: the same bus connection keeps their order.
    QList<QJsonObject> callsSoFar() {
        DBusNotifier(Sentinel, Sentinel).Notify(Sentinel, QString(), QString());
        QList<QJsonObject> calls;
        const auto sentinelCame = [&] {
            calls = standIn_->calls();
            return !calls.isEmpty() && calls.last().value("summary").toString() == Sentinel;
        };
        if (!QTest::qWaitFor(sentinelCame, 60000)) {
            return {QJsonObject{{"summary", "no sentinel came"}}};
        }
        calls.removeLast();
        return calls;
    }

    static QStringList bodies(const QList<QJsonObject>& calls) {
        QStringList shown;
        for (const QJsonObject& call : calls) {
            shown << call.value("summary").toString() + " | " + call.value("body").toString();
        }
        return shown;
    }

    void beforeFirstWindow() override {
        qputenv("TEMP", settingsFolder_.path().toLocal8Bit());
        prices_ = std::make_unique<PriceServer>();
        qputenv("PELLORY_QUOTE_HOST", prices_->hostPort().toLatin1());
        previousHandler = qInstallMessageHandler(keepAlertLog);
    }
    void beforeEachWindow() override {
        QSettings settings(UserSettings::Organization());
        settings.remove(UserSettings::AlertsArray);
        settings.sync();
        alertLog.clear();
    }
    void afterWindowGone() override { standIn_.reset(); }

private slots:
    // Each step is "last change", "restart" (the program closes and starts again) or "alert" (the alert is
    // set now; without it, before the first step). Expected: every notification, "title | body".
    void priceSequences_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        const QString above = QStringLiteral("Alert for ABC | Price 11: price at or above 10.");
        QTest::newRow("above fires") << "txtAbove"
                                     << "10" << QStringList{"9 0.1", "11 0.2"} << QStringList{above};
        QTest::newRow("above does not fire") << "txtAbove"
                                             << "10" << QStringList{"9 0", "9.99 0"} << QStringList{};
        QTest::newRow("above fires once")
            << "txtAbove"
            << "10" << QStringList{"11 0", "12 0", "10 0"} << QStringList{above};
        QTest::newRow("above re-arms after falling back")
            << "txtAbove"
            << "10" << QStringList{"11 0", "9 0", "11 0"} << QStringList{above, above};
        QTest::newRow("below at its value") << "txtBelow"
                                            << "10" << QStringList{"10.5 0", "10 0"}
                                            << QStringList{"Alert for ABC | Price 10: price at or below 10."};
        QTest::newRow("below does not fire above it") << "txtBelow"
                                                      << "10" << QStringList{"10.01 0"} << QStringList{};
        QTest::newRow("move up beyond")
            << "txtMove"
            << "5" << QStringList{"10.5 0.5", "10.6 0.6"}
            << QStringList{"Alert for ABC | Price 10.6, +6 %: a move beyond ±5 %."};
        QTest::newRow("move down beyond")
            << "txtMove"
            << "5" << QStringList{"9 -1"}
            << QStringList{"Alert for ABC | Price 9, -10 %: a move beyond ±5 %."};
        QTest::newRow("move passed over without a change")
            << "txtMove"
            << "5" << QStringList{"10.6 N/A", "20 N/A"} << QStringList{};
        QTest::newRow("move within") << "txtMove"
                                     << "5" << QStringList{"10.4 0.4", "9.6 -0.4"} << QStringList{};
        QTest::newRow("created while true")
            << "txtAbove"
            << "10" << QStringList{"12 0", "alert", "11 0"} << QStringList{above};
        QTest::newRow("after a restart, not again")
            << "txtAbove"
            << "10" << QStringList{"11 0", "restart", "12 0"} << QStringList{above};
        QTest::newRow("after a restart, armed again")
            << "txtAbove"
            << "10" << QStringList{"11 0", "restart", "9 0", "restart", "11 0"} << QStringList{above, above};
    }
    void priceSequences() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QVERIFY(startStandIn());
        addCodes({"ABC", "DEF"});
        prices_->set("DEF", 50, "0");
        if (!steps.contains("alert")) {
            setAlert("ABC", field, value);
        }
        for (const QString& step : steps) {
            if (step == "alert") {
                setAlert("ABC", field, value);
            } else if (step == "restart") {
                restart();
            } else {
                const QStringList figures = step.split(u' ');
                prices_->set("ABC", figures[0].toDouble(), figures[1]);
                refresh();
            }
        }
        const QList<QJsonObject> calls = callsSoFar();
        QCOMPARE(bodies(calls), expected);
        for (const QJsonObject& call : calls) {
            QCOMPARE(call.value("app").toString(), QStringLiteral("Pellory"));
            QCOMPARE(call.value("icon").toString(), QString::fromUtf8(Program::AppId));
            QCOMPARE(call.value("hints").toObject().value("desktop-entry").toString(),
                     QString::fromUtf8(Program::AppId));
        }
        QVERIFY(!grid()->Quote(1).stale); // every step's quote was a fresh one
        // The bell is not kept through a restart.
        if (!steps.contains("restart")) {
            QCOMPARE(HasAlertMark(*grid(), 1), !expected.isEmpty());
        }
        QVERIFY(!HasAlertMark(*grid(), 2));
    }

    // Up to five codes get a notification each; more get one that counts them and names the first five.
    void manyCodesGetOneSummary_data() {
        QTest::addColumn<int>("codes");
        QTest::addColumn<QStringList>("expected");
        QStringList five;
        for (int code = 1; code <= 5; ++code) {
            five << QStringLiteral("Alert for C%1 | Price 20: price at or above 10.").arg(code);
        }
        QTest::newRow("five") << 5 << five;
        QTest::newRow("six") << 6 << QStringList{"Alerts for 6 codes | C1, C2, C3, C4, C5 and 1 more."};
    }
    void manyCodesGetOneSummary() {
        QFETCH(int, codes);
        QFETCH(QStringList, expected);
        QVERIFY(startStandIn());
        for (int code = 1; code <= codes; ++code) {
            const QString name = QStringLiteral("C%1").arg(code);
            addCodes({name});
            prices_->set(name, 20, "1");
            setAlert(name, "txtAbove", "10");
        }
        refresh();
        QCOMPARE(bodies(callsSoFar()), expected);
    }

    // The bell shows on every row of the code, with a line in its note, through later quotes, and goes when
    // the user opens the code's alerts. Nothing of it is kept in the list file.
    void theBellShowsUntilTheAlertsAreOpened() {
        // ABC stands in rows 1 and 3, because the bell belongs to the code and has to show on
        // both. DEF in row 2 is the row that must stay without one.
        addCodes({"ABC", "DEF", "ABC"});
        prices_->set("ABC", 11, "0");
        prices_->set("DEF", 50, "0");
        setAlert("ABC", "txtAbove", "10");
        refresh();
        // The second refresh at an unchanged price must neither remove the bell nor add another
        // line to the note's end.
        refresh();
        // The pattern starts with a newline to make sure it matches a whole line. The note gets
        // one put in front below, so that the line is also found when it is the note's first.
        const QRegularExpression line(
            QStringLiteral("\nAlert fired: price at or above 10 at \\d\\d:\\d\\d\\.$"));
        for (const int row : {1, 3}) {
            QVERIFY(HasAlertMark(*grid(), row));
            QVERIFY2(line.match(u'\n' + grid()->CellToolTip(row, CodeColumn)).hasMatch(),
                     qPrintable(grid()->CellToolTip(row, CodeColumn)));
            // The model counts its rows from 0 and has no heading row, so grid row 1 is model row
            // 0.
            const QModelIndex cell = grid()->model()->index(row - 1, CodeColumn);
            QVERIFY(cell.data(Qt::AccessibleDescriptionRole).toString().startsWith("Alert fired "));
            // The bell is told in the description only; the spoken text of the cell remains the
            // bare code.
            QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), QStringLiteral("ABC"));
        }
        QVERIFY(!HasAlertMark(*grid(), 2));
        restart();
        // Three codes and the heading row.
        QCOMPARE(grid()->Rows(), 4);
        QVERIFY(!HasAlertMark(*grid(), 1));
        refresh(); // fired before the restart: no bell again
        QVERIFY(!HasAlertMark(*grid(), 1));
        // 9 arms the alert again and 12 fires it, so the new window shows a bell of its own.
        prices_->set("ABC", 9, "0");
        refresh();
        prices_->set("ABC", 12, "0");
        refresh();
        QVERIFY(HasAlertMark(*grid(), 1));
        // Opening is enough: the marks are checked while the dialog is still open, before anything
        // in it is accepted or cancelled.
        AlertDialog* dialog = openDialog("ABC");
        QVERIFY(dialog);
        for (const int row : {1, 3}) {
            QVERIFY(!HasAlertMark(*grid(), row));
            QVERIFY(!grid()->CellToolTip(row, CodeColumn).contains("Alert fired"));
        }
        dialog->reject();
    }

    // A price in eight decimals reads so in the notification, in the code's note and in the dialog, never in
    // exponent form.
    void pricesReadInTheirDecimals() {
        QVERIFY(startStandIn());
        addCodes({"COIN"});
        setAlert("COIN", "txtBelow", "0.00002");
        // The server sends this price as 1.234e-05, so the plain decimals expected below have to
        // come from the program's own formatting.
        prices_->set("COIN", 0.00001234, "0");
        refresh();
        QCOMPARE(bodies(callsSoFar()),
                 QStringList{"Alert for COIN | Price 0.00001234: price at or below 0.00002."});
        const QString note = grid()->CellToolTip(1, CodeColumn);
        QVERIFY2(QRegularExpression(
                     QStringLiteral("\nAlert fired: price at or below 0\\.00002 at \\d\\d:\\d\\d\\.$"))
                     .match(u'\n' + note)
                     .hasMatch(),
                 qPrintable(note));
        AlertDialog* dialog = openDialog("COIN");
        QVERIFY(dialog);
        const QString listed = dialog->findChild<QListWidget*>("lstAlerts")->item(0)->text();
        QVERIFY2(listed.startsWith("Price at or below 0.00002 ("), qPrintable(listed));
        dialog->reject();
    }

    // A sort moves the bell with its entry, and the alert keeps to its code wherever the code now stands.
    void alertsSurviveASort() {
        // ABC starts in row 2, so that the sort has to move it past DEF.
        addCodes({"DEF", "ABC"});
        prices_->set("ABC", 11, "0");
        prices_->set("DEF", 50, "0");
        setAlert("ABC", "txtAbove", "10");
        refresh();
        QVERIFY(HasAlertMark(*grid(), 2));
        grid()->SortByColumn(CodeColumn);
        QCOMPARE(grid()->TextMatrix(1, CodeColumn), QStringLiteral("ABC"));
        QVERIFY(HasAlertMark(*grid(), 1));
        QVERIFY(!HasAlertMark(*grid(), 2));
        // Opening the dialog clears the bell, and rejecting it leaves the alert as it was. Without
        // this the bell from the first crossing would still be there and prove nothing about the
        // second.
        openDialog("ABC")->reject();
        prices_->set("ABC", 9, "0");
        refresh(); // re-arms
        QVERIFY(!HasAlertMark(*grid(), 1));
        prices_->set("ABC", 12, "0");
        refresh();
        // The alert finds ABC in its new row 1, and the row where it was set gets no bell.
        QVERIFY(HasAlertMark(*grid(), 1));
        QVERIFY(!HasAlertMark(*grid(), 2));
    }

    // With no notification service on the bus, or one that never answers, the refresh goes on to its end,
    // every row gets its price, and the row's bell tells.
    void noServiceOrAHungOne_data() {
        QTest::addColumn<bool>("running");
        QTest::newRow("none on the bus") << false;
        QTest::newRow("one that never answers") << true;
    }
    void noServiceOrAHungOne() {
        QFETCH(bool, running);
        if (running) {
            QVERIFY(startStandIn(true));
        }
        QLoggingCategory::setFilterRules(QStringLiteral("pellory.alerts=true"));
        addCodes({"ABC", "DEF"});
        prices_->set("ABC", 11, "0");
        prices_->set("DEF", 52, "2");
        setAlert("ABC", "txtAbove", "10");
        refresh();
        QVERIFY(HasAlertMark(*grid(), 1));
        QCOMPARE(grid()->TextMatrix(2, LastColumn), QStringLiteral("52.0"));
        QVERIFY(
            f_->control<PictureBox>("picBar")->accessibleDescription().startsWith("Update Complete 100 %"));
        if (running) {
            QTRY_COMPARE_WITH_TIMEOUT(int(standIn_->calls().size()), 1, 60000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!alertLog.isEmpty(), 60000);
            QVERIFY2(alertLog.first().startsWith("the notification \"Alert for ABC\" was not shown: "),
                     qPrintable(alertLog.first()));
        }
        QLoggingCategory::setFilterRules(QString());
    }

    // Alerts belong to their code, which is a value in the settings file, never a key: any code survives a
    // restart, and the interval beside them stays.
    void alertsSurviveARestart_data() {
        QTest::addColumn<QString>("code");
        for (const char* code :
             {"ABC.AX", "A,B", "[Settings]", "X=Y", "@Variant(1)", "A\\B", "SIZE", "Ä 中 \"Q\""}) {
            QTest::newRow(code) << QString::fromUtf8(code);
        }
    }
    void alertsSurviveARestart() {
        QFETCH(QString, code);
        f_->control<QLineEdit>("txtTime")->setText(QStringLiteral("7"));
        addCodes({code});
        setAlert(code, "txtAbove", "12.5");
        setAlert(code, "txtMove", "3");
        restart();
        AlertDialog* dialog = openDialog(code);
        QVERIFY(dialog);
        auto* list = dialog->findChild<QListWidget*>("lstAlerts");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Price at or above 12.5"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("A move beyond ±3 %"));
        dialog->reject();
        QSettings settings(UserSettings::Organization());
        QCOMPARE(settings.value(UserSettings::InGroup(UserSettings::IntervalKey)).toString(),
                 QStringLiteral("7"));
        settings.beginGroup(UserSettings::AlertsArray);
        QCOMPARE(settings.childGroups(), (QStringList{"1", "2"}));
        QCOMPARE(settings.value(element(1, UserSettings::AlertCodeKey)).toString(), code);
        QCOMPARE(settings.value(element(2, UserSettings::AlertKindKey)).toString(), QStringLiteral("move"));
        QCOMPARE(settings.value(element(1, UserSettings::AlertArmedKey)).toString(), QStringLiteral("true"));
        QCOMPARE(settings.value(element(1, UserSettings::AlertLastFiredKey)).toString(), QString());
        f_->control<QLineEdit>("txtTime")->setText(QStringLiteral("0"));
    }

    // A hand-edited element that is no alert is left out, and noted; the others still hold.
    void aStoredElementThatIsNoAlertIsLeftOut() {
        {
            QSettings settings(UserSettings::Organization());
            settings.beginWriteArray(UserSettings::AlertsArray);
            const QStringList kinds{"above", "sideways", "below", "move"};
            const QStringList values{"10", "5", "-1", "ten"};
            for (int index = 0; index < kinds.size(); ++index) {
                settings.setArrayIndex(index);
                settings.setValue(UserSettings::AlertCodeKey, "ABC");
                settings.setValue(UserSettings::AlertKindKey, kinds[index]);
                settings.setValue(UserSettings::AlertValueKey, values[index]);
                settings.setValue(UserSettings::AlertArmedKey, "false");
            }
            settings.endArray();
        }
        QLoggingCategory::setFilterRules(QStringLiteral("pellory.alerts=true"));
        restart();
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(
            alertLog,
            (QStringList{"stored alert 2 left out: its kind \"sideways\" is none of above, below and move",
                         "stored alert 3 left out: its value \"-1\" is not a number of 0 or more",
                         "stored alert 4 left out: its value \"ten\" is not a number of 0 or more"}));
        AlertDialog* dialog = openDialog("ABC");
        auto* list = dialog->findChild<QListWidget*>("lstAlerts");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Price at or above 10"));
        dialog->reject();
    }

    // The dialog removes an alert once accepted, and the removal is stored.
    void anAlertIsRemoved() {
        addCodes({"ABC"});
        setAlert("ABC", "txtAbove", "10");
        setAlert("ABC", "txtBelow", "5");
        AlertDialog* dialog = openDialog("ABC");
        auto* list = dialog->findChild<QListWidget*>("lstAlerts");
        // Alerts are listed in the order they were set, so row 0 is "at or above 10" and "at or
        // below 5" must remain.
        list->setCurrentRow(0);
        dialog->findChild<QPushButton*>("cmdRemove")->click();
        dialog->findChild<QPushButton*>("cmdOK")->click();
        QVERIFY(!dialog->isVisible());
        // The new window has only the stored alerts to go by, so the list it shows proves what was
        // saved.
        restart();
        dialog = openDialog("ABC");
        list = dialog->findChild<QListWidget*>("lstAlerts");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Price at or below 5"));
        dialog->reject();
    }

    // Bad input is refused with a message in the dialog, which stays open; nothing is stored.
    void theDialogRefuses_data() {
        QTest::addColumn<QString>("above");
        QTest::addColumn<QString>("below");
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << "  "
                                     << "Nothing is set: enter a price or a move, or press Cancel.";
        QTest::newRow("not a number") << "abc"
                                      << ""
                                      << ""
                                      << "The price at or above is not a number: \"abc\".";
        QTest::newRow("a number with more after it") << ""
                                                     << "12x"
                                                     << ""
                                                     << "The price at or below is not a number: \"12x\".";
        QTest::newRow("not finite") << "inf"
                                    << ""
                                    << ""
                                    << "The price at or above is not a number: \"inf\".";
        QTest::newRow("a negative price") << ""
                                          << "-1"
                                          << ""
                                          << "The price at or below cannot be below 0.";
        QTest::newRow("a negative move") << ""
                                         << ""
                                         << "-2"
                                         << "The move cannot be below 0.";
        QTest::newRow("one good, one bad") << "10"
                                           << ""
                                           << "x"
                                           << "The move is not a number: \"x\".";
    }
    void theDialogRefuses() {
        QFETCH(QString, above);
        QFETCH(QString, below);
        QFETCH(QString, move);
        QFETCH(QString, message);
        addCodes({"ABC"});
        AlertDialog* dialog = openDialog("ABC");
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        dialog->findChild<QLineEdit*>("txtAbove")->setText(above);
        dialog->findChild<QLineEdit*>("txtBelow")->setText(below);
        dialog->findChild<QLineEdit*>("txtMove")->setText(move);
        dialog->findChild<QPushButton*>("cmdOK")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>("lblMessage")->text(), message);
        QVERIFY(
            !QSettings(UserSettings::Organization()).contains(QString(UserSettings::AlertsArray) + "/size"));
        dialog->reject();
        restart();
        dialog = openDialog("ABC");
        QCOMPARE(dialog->findChild<QListWidget*>("lstAlerts")->count(), 0);
        dialog->reject();
    }

    // A code or a typed text is shown as its characters: no markup, and an "&" of the code marks no shortcut;
    // the label's own shortcut still leads to the list.
    void theDialogShowsOutsideTextAsItIs() {
        const QString code = QStringLiteral("<b>AT&T</b>");
        addCodes({code});
        AlertDialog* dialog = openDialog(code);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), "Alert for " + code);
        auto* list = dialog->findChild<QListWidget*>("lstAlerts");
        QLabel* listLabel = nullptr;
        // The label is found through its buddy, the widget its shortcut leads to, so the test
        // needs no name for it.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->buddy() == list) {
                listLabel = label;
            }
        }
        QVERIFY(listLabel);
        QCOMPARE(listLabel->textFormat(), Qt::PlainText);
        // In a label with a buddy a single "&" marks the shortcut letter and "&&" shows one "&".
        // The "&" of "&set" gives Alt+S, while the one in the code has to be doubled. The window
        // title above needs no doubling.
        QCOMPARE(listLabel->text(), QStringLiteral("Alerts &set for <b>AT&&T</b>:"));
        // Shortcuts work only in the active window, so the key press has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
        QVERIFY(list->hasFocus());
        // The message repeats the typed text, so markup typed by the user must come out as plain
        // characters too.
        dialog->findChild<QLineEdit*>("txtAbove")->setText("<i>ten</i>");
        dialog->findChild<QPushButton*>("cmdOK")->click();
        auto* message = dialog->findChild<QLabel*>("lblMessage");
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(message->text(), QStringLiteral("The price at or above is not a number: \"<i>ten</i>\"."));
        dialog->reject();
    }

    // Every field of the dialog has a name a screen reader speaks.
    void theDialogsFieldsAreNamed() {
        addCodes({"ABC"});
        AlertDialog* dialog = openDialog("ABC");
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Alert for ABC"));
        for (const char* name : {"txtAbove", "txtBelow", "txtMove", "lstAlerts", "cmdRemove"}) {
            QVERIFY2(!dialog->findChild<QWidget*>(name)->accessibleName().isEmpty(), name);
        }
        dialog->reject();
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc file has
// to be included after it.
PELLORY_TEST_MAIN(test_alerts, TestAlerts, QApplication)
#include "test_alerts.moc"
