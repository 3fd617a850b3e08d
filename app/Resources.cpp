#include "Resources.h"

#include <QString>

// The resources live in a static library, so they must be registered by hand before first use.
static void RegisterResources() {
    static const bool registered = [] {
        // The macro has to expand outside any namespace, which is why this function is a
        // file-level static.
        Q_INIT_RESOURCE(pellory);
        return true;
    }();
    (void)registered;
}

static QPixmap Picture(const char* name) {
    RegisterResources();
    return QPixmap(QStringLiteral(":/pellory/") + QLatin1String(name));
}

QPixmap DeletePicture() {
    return Picture("delete.bmp");
}

QPixmap UpArrowPicture() {
    return Picture("up.png");
}

QPixmap DownArrowPicture() {
    return Picture("down.png");
}

QPixmap BellPicture() {
    return Picture("bell.png");
}

QPixmap AdvertisementPicture() {
    return Picture("advertisement.png");
}

QCursor HandCursor() {
    constexpr int fingertipX = 12;
    constexpr int fingertipY = 2;
    return QCursor(Picture("hand.png"), fingertipX, fingertipY);
}

QIcon ApplicationIcon() {
    RegisterResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/pellory/pellory-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
