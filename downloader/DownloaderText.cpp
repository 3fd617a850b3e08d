#include "DownloaderText.h"

#include "common/Errors.h"

void SplitUrl(QString& url, QString& path) {
    if (url.startsWith(QLatin1String("http://"), Qt::CaseSensitive)) {
        url.remove(0, 7);
    }
    const qsizetype slash = url.indexOf(u'/');
    if (slash < 0) {
        return;
    }
    path = url.mid(slash);
    url.truncate(slash);
}

QString TrimAtNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul < 0) {
        throw ConversionError("text without a terminating NUL");
    }
    return text.left(nul);
}
