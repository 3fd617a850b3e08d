#include "LocalFileWriter.h"

#include "common/Errors.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// A failure of the last system call, with the operating system's reason after what was being done.
FileError systemFailure(const std::string& what, int code) {
    return FileError(what + ": " + std::generic_category().message(code));
}

bool appendTo(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_APPEND) == 0;
}

} // namespace

LocalFileWriter::~LocalFileWriter() {
    release();
}

void LocalFileWriter::open(const QString& path, bool fresh) {
    close();
    if (path.isEmpty() || path.contains(QChar(u'\0'))) {
        throw FileError("no local file name");
    }
    const QByteArray name = QFile::encodeName(path);
    // Not blocking, so a pipe without a reader fails here instead of hanging; checked to be regular below.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        throw systemFailure("cannot open the local file", errno);
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular) {
        ::close(fd);
        throw FileError("the local file is not a writable regular file");
    }
    // Not blocking means nothing to a regular file, so only an append changes how the file is open. A fresh
    // file is not emptied here: emptying a file with content makes ext4 flush it to disk when it is closed.
    if (!fresh && !appendTo(fd)) {
        const int code = errno;
        ::close(fd);
        throw systemFailure("the local file cannot be prepared for writing", code);
    }
    fd_ = fd;
    oldSize_ = fresh ? info.st_size : 0;
    written_ = 0;
}

void LocalFileWriter::write(const char* data, qsizetype size) {
    if (fd_ < 0) {
        throw FileError("the local file is not open");
    }
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size_t(size));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throw systemFailure("cannot write the local file", errno);
        }
        if (written == 0) {
            throw FileError("cannot write the local file: nothing was written");
        }
        data += written;
        size -= written;
        written_ += written;
    }
}

void LocalFileWriter::close() {
    if (const int code = release(); code != 0) {
        throw systemFailure("cannot cut off the local file's old content", code);
    }
}

int LocalFileWriter::release() noexcept {
    if (fd_ < 0) {
        return 0;
    }
    const int code = written_ < oldSize_ && ::ftruncate(fd_, written_) != 0 ? errno : 0;
    ::close(fd_);
    fd_ = -1;
    oldSize_ = 0;
    return code;
}
