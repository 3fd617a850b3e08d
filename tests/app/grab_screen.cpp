// Starts a program on the current display, waits until the screen shows something and holds still, saves
// a picture of the whole screen and ends the program.
// Usage: grab_screen <program> <picture.png>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

namespace {
constexpr int MaxGrabs = 600; // at 100 ms apart: a minute at most
constexpr int PollMs = 100;

bool ShowsSomething(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (image.pixel(x, y) != background) {
                return true;
            }
        }
    }
    return false;
}
} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        return 2;
    }

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromLocal8Bit(argv[1]), {});
    if (!program.waitForStarted()) {
        return 3;
    }

    QImage previous;
    bool saved = false;
    for (int grab = 0; grab < MaxGrabs && !saved && program.state() == QProcess::Running; ++grab) {
        QThread::msleep(PollMs);
        const QImage shot = application.primaryScreen()->grabWindow(0).toImage();
        if (ShowsSomething(shot) && shot == previous) {
            saved = shot.save(QString::fromLocal8Bit(argv[2]));
        }
        previous = shot;
    }
    program.kill();
    program.waitForFinished();
    return saved ? 0 : 1;
}
