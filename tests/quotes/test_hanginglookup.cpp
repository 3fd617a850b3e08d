// A name lookup that never answers holds nothing: neither the service's fetches nor the window's requests
// wait for the resolver once their allowance is spent or they are stopped. The checks run in a network of
// their own, where every lookup hangs for 30 s; they allow far less than that and far more than they need.
#include "downloader/Pump.h"
#include "quotes/QuoteRequest.h"
#include "quoteservice/LiveSource.h"
#include "tests/support/PrivateNetwork.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <thread>

namespace {

const char* const Inside = "PELLORY_INSIDE_PRIVATE_NETWORK";
// Well below the resolver's 30 s, well above the 5 s connect allowance and a busy machine's delays.
constexpr qint64 BoundMs = 20'000;

LiveSettings HangingChart() {
    LiveSettings settings;
    settings.chartUrl = "http://chart.hanging.test/chart/";
    return settings;
}

} // namespace

// Runs in the private network.
class TestInsidePrivateNetwork : public QObject {
    Q_OBJECT
    QTemporaryDir temp_;

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        QVERIFY2(OpenSilentNameServer(), "port 53 of the private network cannot be had");
    }

    // The service's fetch fails once the connect allowance is spent, and the source then goes at once.
    void serviceFetchEndsWithItsAllowance() {
        QElapsedTimer clock;
        clock.start();
        {
            LiveSource source(HangingChart());
            const auto answer = source.Answer("IBM");
            QVERIFY2(answer.status != 200, answer.body.c_str());
        }
        QVERIFY2(clock.elapsed() < BoundMs, qPrintable(QString("took %1 ms").arg(clock.elapsed())));
    }

    // Stopping the service during the lookup ends its fetch and lets it go at once.
    void serviceStopsDuringTheLookup() {
        auto source = std::make_unique<LiveSource>(HangingChart());
        std::thread asking([&] { source->Answer("IBM"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QElapsedTimer clock;
        clock.start();
        source->Abort();
        asking.join();
        source.reset();
        QVERIFY2(clock.elapsed() < BoundMs, qPrintable(QString("took %1 ms").arg(clock.elapsed())));
    }

    // The window's request to a quote host given by name ends as soon as it is cancelled, as Close does.
    void windowsRequestEndsWhenCancelled() {
        qputenv("TEMP", QFile::encodeName(temp_.path()));
        qputenv("PELLORY_QUOTE_HOST", "quotes.hanging.test:8765");
        QElapsedTimer waited;
        waited.start();
        QElapsedTimer cancelled;
        SetPumpHook([&] {
            if (!cancelled.isValid() && waited.elapsed() > 300) {
                cancelled.start();
                CancelQuoteRequests();
            }
            QCoreApplication::processEvents();
        });
        const QuoteResult result = GetQuote("IBM", ConfiguredQuoteEndpoint());
        SetPumpHook({});
        QVERIFY(!result.fresh);
        QVERIFY(cancelled.isValid());
        QVERIFY2(cancelled.elapsed() < BoundMs, qPrintable(QString("took %1 ms").arg(cancelled.elapsed())));
    }
};

class TestHangingLookup : public QObject {
    Q_OBJECT
private slots:
    void inAPrivateNetwork() {
        const QString unavailable = PrivateNetworkUnavailable();
        if (!unavailable.isEmpty()) {
            QSKIP(qPrintable("no private network: " + unavailable));
        }
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QStringList command = PrivateNetworkCommand(
            folder.path(), QCoreApplication::applicationFilePath(), {QStringLiteral("test_hanginglookup")});
        QProcess inside;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(Inside, "1");
        inside.setProcessEnvironment(environment);
        inside.setProcessChannelMode(QProcess::MergedChannels);
        inside.start(command.first(), command.mid(1));
        QVERIFY(inside.waitForFinished(240'000));
        const QByteArray output = inside.readAll();
        QVERIFY2(inside.exitStatus() == QProcess::NormalExit && inside.exitCode() == 0, output.constData());
    }
};

namespace {

// In the private network the same test runs again, as the other class.
int RunHangingLookup(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(Inside)) {
        TestInsidePrivateNetwork inside;
        return QTest::qExec(&inside, argc, argv);
    }
    TestHangingLookup test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

PELLORY_TEST_RUN(test_hanginglookup, RunHangingLookup)

#include "test_hanginglookup.moc"
