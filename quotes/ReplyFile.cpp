#include "ReplyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constexpr int NameAttempts = 16;

QString randomName() {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString part(6, u'x');
    for (QChar& letter : part) {
        letter = QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
    }
    return QStringLiteral("tvdata-") + part + QStringLiteral(".tmp");
}

} // namespace

ReplyFile::ReplyFile(const QString& directory) {
    const QDir folder(directory);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString path = folder.filePath(randomName());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            path_ = path;
            return;
        }
        // Only a name taken meanwhile is worth another try.
        if (!QFileInfo::exists(path)) {
            return;
        }
    }
}

ReplyFile::~ReplyFile() {
    if (Made()) {
        QFile::remove(path_);
    }
}
