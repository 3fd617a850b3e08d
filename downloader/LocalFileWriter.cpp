#include "LocalFileWriter.h"

#include "common/Errors.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LocalFileWriter::~LocalFileWriter() {
    close();
}

void LocalFileWriter::open(const QString& path, bool fresh) {
    close();
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        throw FileError("no local file name");
    const QByteArray name = QFile::encodeName(path);
    // Not blocking, so a pipe without a reader fails here instead of hanging; checked to be regular below.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        throw FileError("cannot open the local file");
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    const bool ready = regular && flags >= 0 &&
                       ::fcntl(fd, F_SETFL, (flags & ~O_NONBLOCK) | (fresh ? 0 : O_APPEND)) == 0 &&
                       (!fresh || ::ftruncate(fd, 0) == 0);
    if (!ready) {
        ::close(fd);
        throw FileError("the local file is not a writable regular file");
    }
    fd_ = fd;
}

void LocalFileWriter::write(const char* data, qsizetype size) {
    if (fd_ < 0)
        throw FileError("the local file is not open");
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw FileError("cannot write the local file");
        data += written;
        size -= written;
    }
}

void LocalFileWriter::close() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
}
