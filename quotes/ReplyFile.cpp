#include "ReplyFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int NameAttempts = 16;

QString randomName() {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr quint64 Count = sizeof Letters - 1;
    // One draw for all six letters: 62 to the sixth power is far below 2 to the 64th.
    quint64 draw = QRandomGenerator::global()->generate64();
    QString part(6, u'x');
    for (QChar& letter : part) {
        letter = QLatin1Char(Letters[draw % Count]);
        draw /= Count;
    }
    return QStringLiteral("tvdata-") + part + QStringLiteral(".tmp");
}

} // namespace

ReplyFile::ReplyFile(const QString& directory) {
    const QDir folder(directory);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString path = folder.filePath(randomName());
        // The system's own calls: a file made and removed for every quote is worth no more than they cost.
        const QByteArray name = QFile::encodeName(path);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            path_ = path;
            name_ = name;
            return;
        }
        // Only a name taken meanwhile is worth another try.
        if (errno != EEXIST) {
            return;
        }
    }
}

ReplyFile::~ReplyFile() {
    if (Made()) {
        ::unlink(name_.constData());
    }
}
