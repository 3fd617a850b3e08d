#pragma once

#include <QByteArray>
#include <QString>

// A file of one reply, made new in the directory by this program alone (never one that was there, nor one a
// link leads to) and readable by the user alone; it goes when the object goes, unless a ReplyFileReuse keeps
// it for the next reply. Made by name in one step, since a reply is written by name.
class ReplyFile {
public:
    explicit ReplyFile(const QString& directory);
    ~ReplyFile();
    ReplyFile(const ReplyFile&) = delete;
    ReplyFile& operator=(const ReplyFile&) = delete;

    bool Made() const { return !file_.path.isEmpty(); }
    const QString& Path() const { return file_.path; }

    // What a reply file is known by, whole, so that a ReplyFileReuse can keep it for the next reply.
    struct Held {
        QString directory;
        QString path;
        QByteArray name; // the path as the system spells it
        // Open, so that the file's number cannot pass to another file while it is known by it.
        int fd = -1;
        quint64 device = 0;
        quint64 inode = 0;
    };

private:
    Held file_;
};

// While one lives, a reply file that goes is kept for the next reply to the same directory on this thread,
// which takes it only while it is still the same file; the kept files go when the last of these ends. A
// refresh asks row after row, and making and removing a file cost a row more than writing its reply.
class ReplyFileReuse {
public:
    ReplyFileReuse();
    ~ReplyFileReuse();
    ReplyFileReuse(const ReplyFileReuse&) = delete;
    ReplyFileReuse& operator=(const ReplyFileReuse&) = delete;
};
