#include "ReplyFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Per thread, so a request on one thread never writes into a file another thread's request holds.
struct Reuse {
    int scopes = 0;
    std::vector<ReplyFile::Held> idle;
};
thread_local Reuse reuse;

// A file removed or replaced meanwhile is no longer this program's to write or remove.
bool stillKept(const ReplyFile::Held& kept) {
    struct stat info {};
    return ::lstat(kept.name.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           quint64(info.st_dev) == kept.device && quint64(info.st_ino) == kept.inode;
}

} // namespace

ReplyFile::ReplyFile(const QString& directory) {
    const auto kept = std::find_if(reuse.idle.rbegin(), reuse.idle.rend(),
                                   [&](const Held& held) { return held.directory == directory; });
    if (kept != reuse.idle.rend()) {
        Held taken = std::move(*kept);
        reuse.idle.erase(std::next(kept).base());
        if (stillKept(taken)) {
            file_ = std::move(taken);
            return;
        }
        ::close(taken.fd);
    }
    const QDir folder(directory);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString path = folder.filePath(randomName());
        // The system's own calls: a file made and removed for every quote is worth no more than they cost.
        const QByteArray name = QFile::encodeName(path);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            file_ = {directory, path, name};
            // Kept for another reply only when it can be told apart from a file put in its place.
            if (struct stat info{}; ::fstat(fd, &info) == 0) {
                file_.fd = fd;
                file_.device = info.st_dev;
                file_.inode = info.st_ino;
            } else {
                ::close(fd);
            }
            return;
        }
        // Only a name taken meanwhile is worth another try.
        if (errno != EEXIST) {
            return;
        }
    }
}

ReplyFile::~ReplyFile() {
    if (!Made()) {
        return;
    }
    if (reuse.scopes > 0 && file_.fd >= 0) {
        reuse.idle.push_back(std::move(file_));
        return;
    }
    ::unlink(file_.name.constData());
    if (file_.fd >= 0) {
        ::close(file_.fd);
    }
}

ReplyFileReuse::ReplyFileReuse() {
    ++reuse.scopes;
}

ReplyFileReuse::~ReplyFileReuse() {
    if (--reuse.scopes > 0) {
        return;
    }
    for (const ReplyFile::Held& kept : reuse.idle) {
        if (stillKept(kept)) {
            ::unlink(kept.name.constData());
        }
        ::close(kept.fd);
    }
    reuse.idle.clear();
}
