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

    // Opens the file, creating it when missing. A fresh file is written from its first byte, and what is left
    // of its old content is cut off when it closes; otherwise it is written after its last byte.
    void open(const QString& path, bool fresh);
    void write(const char* data, qsizetype size);
    // Throws when the old content could not be cut off; the file is closed all the same.
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    // Closes the file after the cut; gives the system's reason when the cut failed, 0 otherwise.
    int release() noexcept;

    int fd_ = -1;
    // For a fresh file: how long it was when opened and how much has been written since.
    qint64 oldSize_ = 0;
    qint64 written_ = 0;
};
