// Saves a picture of one window, named by its X window id, to the file named on the command line.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    bool isNumber = false;
    const WId window = argc == 3 ? QString::fromLocal8Bit(argv[1]).toULongLong(&isNumber, 0) : 0;
    if (!isNumber || window == 0) {
        std::fprintf(stderr, "usage: screenshot WINDOW-ID FILE.png\n");
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
    return !picture.isNull() && picture.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
