#include "tests/app/ProgramCopy.h"
#include "tests/support/TestRegistry.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

namespace {
// The smallest rectangle holding every pixel that differs from the black screen behind the window.
QRect DrawnArea(const QImage& shot) {
    QRect area;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if ((shot.pixel(x, y) & 0xFFFFFF) != 0) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
        }
    }
    return colours;
}
} // namespace

// The real program on a real X server: a picture of the screen shows the window at its designed size, drawn.
class TestScreenshot : public QObject {
    Q_OBJECT
private slots:
    void theWindowIsDrawnAtItsDesignedSize() {
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        QVERIFY2(!xvfbRun.isEmpty(), "xvfb-run is missing; scripts/deps installs it");
        ProgramCopy copy;
        QVERIFY(copy.make(QStringLiteral(PELLORY)));
        const QString shotFile = QStringLiteral(SCREENSHOT);
        // Without this, a picture left by an earlier run could pass for the new one.
        QFile::remove(shotFile);

        QProcessEnvironment environment = copy.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("PELLORY_QUOTE_HOST"), QStringLiteral("127.0.0.1:9"));
        QProcess server;
        server.setProcessEnvironment(environment);
        server.setWorkingDirectory(copy.folder.path());
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        // The option -br makes the root window black, as DrawnArea needs, and the screen is larger
        // than the expected 724 by 500 window, so nothing is cut off.
        server.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                               QStringLiteral("-screen 0 1024x768x24 -br -dpi 96"),
                               QStringLiteral(GRAB_SCREEN), copy.program, shotFile});
        QVERIFY(server.waitForFinished(180000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);

        const QImage shot(shotFile);
        QVERIFY(!shot.isNull());
        const QRect area = DrawnArea(shot);
        QCOMPARE(area.size(), QSize(724, 500));
        const QImage window = shot.copy(area);
        const QSet<QRgb> colours = Colours(window);
        // A window filled with one flat colour would pass the size check, so a variety of colours
        // is required as well.
        QVERIFY2(colours.size() >= 40, qPrintable(QString::number(colours.size())));
        QVERIFY(colours.contains(QColor(0, 0, 192).rgb() & 0xFFFFFF));
        QVERIFY(colours.contains(QColor(Qt::white).rgb() & 0xFFFFFF));
    }
};

PELLORY_TEST_MAIN(test_screenshot, TestScreenshot, QCoreApplication)
#include "test_screenshot.moc"
