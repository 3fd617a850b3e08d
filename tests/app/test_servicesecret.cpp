#include "app/QuoteServiceStart.h"
#include "quoteservice/EmbeddedQuoteService.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/GridControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QPushButton>

namespace {

QMutex logMutex;
QStringList logLines;

void KeepLogLine(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const QMutexLocker lock(&logMutex);
    logLines << QString::fromLatin1(context.category ? context.category : "") + u' ' + message;
}

} // namespace

// The program's own service's secret lives in the program's memory alone: the window's requests carry it
// and are answered, and it shows in no child process's environment, no log line at any level and no file the
// program writes.
class TestServiceSecret : public WindowTest {
    Q_OBJECT
    StartedQuoteService started_;

    void beforeFirstWindow() override {
        qputenv("TEMP", settingsFolder_.path().toLocal8Bit());
        qunsetenv("PELLORY_QUOTE_HOST");
        qputenv("PELLORY_QUOTE_SOURCE", "demo");
        QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
        qInstallMessageHandler(KeepLogLine);
    }

    // Started before the window, as the program starts it.
    void beforeEachWindow() override { started_ = StartQuoteService(); }
    std::optional<QuoteEndpoint> windowEndpoint() override { return started_.endpoint; }
    void afterWindowGone() override {
        started_ = {};
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
    }

    // What files the program wrote under the folder, each with its bytes.
    static QMap<QString, QByteArray> filesUnder(const QString& folder) {
        QMap<QString, QByteArray> files;
        QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            QFile file(walk.next());
            if (file.open(QIODevice::ReadOnly)) {
                files.insert(file.fileName(), file.readAll());
            }
        }
        return files;
    }

private slots:
    void secretStaysInMemory() {
        if (!started_.endpoint.own) {
            QSKIP("this build names a quote host, so the program brings no service of its own");
        }
        QVERIFY(started_.service);
        const QByteArray secret = QByteArray::fromStdString(started_.service->Secret());
        QCOMPARE(secret.size(), 64);

        // The window's requests carry it: a code added is quoted by the service.
        WindowControl<QLineEdit>(*f_->window, "txtCode")->setText(QStringLiteral("abc"));
        WindowControl<QComboBox>(*f_->window, "cmbExchange")->setCurrentIndex(0);
        QTest::mouseClick(WindowControl<QPushButton>(*f_->window, "cmbGetQuote"), Qt::LeftButton);
        const GridControl& grid = *WindowControl<GridControl>(*f_->window, "grdWatchList");
        QCOMPARE(grid.Rows(), 2);
        QVERIFY2(!grid.TextMatrix(1, 2).isEmpty(), qPrintable(grid.TextMatrix(1, 1)));

        QProcess child;
        child.start(QStringLiteral("env"), {});
        QVERIFY(child.waitForFinished(60'000));
        const QByteArray environment = child.readAllStandardOutput();
        QVERIFY(environment.contains("PELLORY_QUOTE_SOURCE=demo"));
        QVERIFY(!environment.contains(secret));

        // The list and the settings written at close, the quote replies kept in TEMP.
        f_->window->close();
        auto written = filesUnder(f_->folder.path());
        written.insert(filesUnder(settingsFolder_.path()));
        QVERIFY(written.contains(f_->listFile()));
        for (auto file = written.begin(); file != written.end(); ++file) {
            QVERIFY2(!file.value().contains(secret), qPrintable(file.key()));
        }

        const QMutexLocker lock(&logMutex);
        for (const QString& line : std::as_const(logLines)) {
            QVERIFY2(!line.contains(QString::fromLatin1(secret)), qPrintable(line));
        }
    }
};

PELLORY_TEST_MAIN(test_servicesecret, TestServiceSecret, QApplication)
#include "test_servicesecret.moc"
