#include "core/UserSettings.h"
#include "tests/app/ProgramCopy.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTest>

// Start-up and shut-down of the whole program, in a process of its own.
class TestMain : public QObject {
    Q_OBJECT
private slots:
    void closingEndsTheProgramWithStatusZero() {
        ProgramCopy copy;
        QVERIFY(copy.make(QStringLiteral(RUN_MAIN)));
        QProcess process;
        process.setProcessEnvironment(copy.environment());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(copy.program, {});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QVERIFY(QFile::exists(copy.folder.filePath(QStringLiteral("watchlist.tvw"))));
        const QSettings settings(TemporarySettings::SettingsFile(copy.folder.path()), QSettings::IniFormat);
        QCOMPARE(settings.value(UserSettings::InGroup(UserSettings::IntervalKey)).toString(),
                 QStringLiteral("0"));
    }
};

PELLORY_TEST_MAIN(test_main, TestMain, QCoreApplication)
#include "test_main.moc"
