#include "app/QuoteServiceStart.h"
#include "core/Columns.h"
#include "core/ListFile.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/ChartFixture.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/GridControl.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>

namespace {

// A chart reply that refuses the quote with the description given.
QByteArray refusal(const QString& description) {
    const QJsonObject error{{"code", "Unauthorized"}, {"description", description}};
    const QJsonObject chart{{"result", QJsonValue::Null}, {"error", error}};
    return QJsonDocument(QJsonObject{{"chart", chart}}).toJson(QJsonDocument::Compact);
}

// The tooltip on screen, if one shows.
QLabel* shownToolTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return qobject_cast<QLabel*>(widget);
        }
    }
    return nullptr;
}

// What a label shows: the document it lays out rich text in, else its text as it stands.
QString shownText(const QLabel& label) {
    const auto* document = label.findChild<QTextDocument*>();
    return document ? document->toPlainText() : label.text();
}

} // namespace

// Text from outside reaches the code cell's tooltip as its characters: a reason or a company's name the chart
// endpoint gave, through the program's own service into the window, shown by resting the pointer on the cell.
class TestCodeToolTip : public WindowTest {
    Q_OBJECT
    std::unique_ptr<ChartFixture> upstream_;
    StartedQuoteService started_;

    GridControl& grid() const { return *f_->control<GridControl>(QStringLiteral("grdWatchList")); }

    void beforeFirstWindow() override {
        qunsetenv("PELLORY_QUOTE_HOST");
        qunsetenv("PELLORY_QUOTE_SOURCE");
        qputenv("TEMP", settingsFolder_.path().toLocal8Bit());
    }
    void beforeEachWindow() override {
        upstream_ = std::make_unique<ChartFixture>();
        QVERIFY(upstream_->isRunning());
        qputenv("PELLORY_CHART_URL", upstream_->baseUrl().toLatin1());
        started_ = StartQuoteService();
        QVERIFY(started_.service);
    }
    std::optional<QuoteEndpoint> windowEndpoint() override { return started_.endpoint; }
    void afterWindowGone() override {
        QToolTip::hideText();
        started_ = {};
        upstream_.reset();
    }

private slots:
    void outsideTextShowsAsItsCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << "<b>x</b>";
        QTest::newRow("a picture larger than any screen") << "<img src=x width=20000 height=20000>";
        QTest::newRow("signs of markup") << "a < b & c";
        QTest::newRow("an entity") << "&lt;";
    }
    void outsideTextShowsAsItsCharacters() {
        QFETCH(QString, text);
        QVERIFY(f_->showActive());
        // A good quote first, so the refused one leaves more notes: the currency and the time of the last
        // trade.
        upstream_->set("IBM", {200, "us-equity.json"});
        f_->control<QLineEdit>("txtCode")->setText("ibm");
        auto* exchanges = f_->control<QComboBox>("cmbExchange");
        exchanges->setCurrentIndex(exchanges->findText("NYSE Stock Exchanges (NYS)"));
        QTest::mouseClick(f_->control<QPushButton>("cmbGetQuote"), Qt::LeftButton);
        QVERIFY(!grid().Quote(1).stale);
        // A service started afresh keeps nothing of the good answer. The list's window is made anew on it,
        // its row holding the last good quote again.
        const EntryQuote good = grid().Quote(1);
        f_->window->close();
        upstream_->set("IBM", {404, QString(), false, {}, refusal(text)});
        started_ = {};
        started_ = StartQuoteService();
        QVERIFY(started_.service);
        f_->create(started_.endpoint);
        QVERIFY(f_->showActive());
        grid().SetQuote(1, good);
        f_->control<QPushButton>("cmdUpdate")->click();
        QVERIFY(grid().Quote(1).stale);

        // Kept as it came.
        const QString note = grid().CellToolTip(1, CodeColumn);
        const QStringList notes = note.split(u'\n');
        QCOMPARE(notes.size(), 3);
        QCOMPARE(notes[0], "Prices in US dollar (USD)");
        QVERIFY2(notes[1].contains(": " + text + ". Prices from "), qPrintable(note));
        QVERIFY2(notes[2].startsWith("Last trade "), qPrintable(note));

        const QRect cell = grid().visualRect(grid().model()->index(0, CodeColumn));
        QHelpEvent rest(QEvent::ToolTip, cell.center(), grid().viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid().viewport(), &rest);
        const QLabel* tip = shownToolTip();
        QVERIFY(tip);
        QCOMPARE(shownText(*tip), note);
        const QSize screen = tip->screen()->geometry().size();
        QVERIFY2(tip->width() <= screen.width() && tip->height() <= screen.height(),
                 qPrintable(QString("%1x%2").arg(tip->width()).arg(tip->height())));
    }

    // The company's name and the currency in words lead the code's note once the program's own service
    // knows them, a name holding markup shown as its characters, and the list file keeps neither.
    void nameAndCurrencyLeadTheNote() {
        QVERIFY(f_->showActive());
        upstream_->set("ACME.L", {200, "markup-name.json"});
        f_->control<QLineEdit>("txtCode")->setText("acme");
        auto* exchanges = f_->control<QComboBox>("cmbExchange");
        exchanges->setCurrentIndex(exchanges->findText("London Stock Exchange (LSE)"));
        QTest::mouseClick(f_->control<QPushButton>("cmbGetQuote"), Qt::LeftButton);
        QCOMPARE(grid().TextMatrix(1, CodeColumn), "ACME.L");
        QVERIFY(!grid().Quote(1).stale);

        const QString note = grid().CellToolTip(1, CodeColumn);
        const QString firstLine = "<b>Acme</b> & <img src=x width=20000 height=20000> Holdings plc – prices "
                                  "in pence sterling (GBp)";
        QCOMPARE(note.section(u'\n', 0, 0), firstLine);
        const QModelIndex code = grid().model()->index(0, CodeColumn);
        QCOMPARE(code.data(Qt::AccessibleDescriptionRole).toString(), note);
        const QRect cell = grid().visualRect(code);
        QHelpEvent rest(QEvent::ToolTip, cell.center(), grid().viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid().viewport(), &rest);
        const QLabel* tip = shownToolTip();
        QVERIFY(tip);
        QCOMPARE(shownText(*tip), note);

        // The file holds the row's texts, its code and its move, and nothing more.
        const QStringList shown{grid().TextMatrix(1, CodeColumn), grid().TextMatrix(1, MoveColumn)};
        f_->window->close();
        QFile saved(f_->listFile());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QStringList texts;
        ReadList(saved, ColumnCount, 10, [&](ListRow& row) {
            for (const QVariant& value : row) {
                if (value.typeId() == QMetaType::QString) {
                    texts << value.toString();
                }
            }
        });
        QCOMPARE(texts, shown);
    }
};

PELLORY_TEST_MAIN(test_codetooltip, TestCodeToolTip, QApplication)
#include "test_codetooltip.moc"
