#pragma once

#include <QString>

// The local file a transfer writes into. It is opened without following a symbolic link planted at its
// path and only when it is (or becomes) a regular file, so a download never writes through a link, into a
// device or into a pipe. Failures throw FileError.
class LocalFileWriter {
public:
    LocalFileWriter() = default;
    ~LocalFileWriter();
    LocalFileWriter(const LocalFileWriter&) = delete;
    LocalFileWriter& operator=(const LocalFileWriter&) = delete;

    // Opens the file, creating it when missing; emptied when fresh, otherwise written after its last byte.
    void open(const QString& path, bool fresh);
    void write(const char* data, qsizetype size);
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
