#pragma once

#include <QByteArray>
#include <QString>

// A file of one reply, made new in the directory by this call alone (never one that was there, nor one a link
// leads to) and readable by the user alone; it goes when the object goes. Made by name in one step, since
// a reply is written by name.
class ReplyFile {
public:
    explicit ReplyFile(const QString& directory);
    ~ReplyFile();
    ReplyFile(const ReplyFile&) = delete;
    ReplyFile& operator=(const ReplyFile&) = delete;

    bool Made() const { return !path_.isEmpty(); }
    const QString& Path() const { return path_; }

private:
    QString path_;
    QByteArray name_; // the path as the system spells it
};
