#include "ListFile.h"

#include "common/Errors.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QSysInfo>
#include <QtEndian>
#include <bit>
#include <cstring>
#include <string>

namespace {

constexpr char Magic[8] = {'P', 'e', 'l', 'l', 'G', 'r', 'i', 'd'};
constexpr quint32 Version = 1;
// These values are stored in the files; renumbering them would make saved lists unreadable.
enum Kind : quint8 { Empty = 0, Text = 1, Number = 2 };

// The file is built in memory before it is written; a std::string takes a few bytes at a time for far less
// than a QByteArray, and a list writes hundreds of thousands of cells.
using FileBytes = std::string;

void appendU32(FileBytes& out, quint32 value) {
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void appendText(FileBytes& out, const QString& text) {
    out.push_back(char(Text));
    appendU32(out, quint32(text.size()));
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        out.append(reinterpret_cast<const char*>(text.constData()), std::size_t(text.size()) * sizeof(QChar));
    } else {
        for (const QChar c : text) {
            const quint16 unit = qToLittleEndian(c.unicode());
            out.append(reinterpret_cast<const char*>(&unit), sizeof unit);
        }
    }
}

void appendCell(FileBytes& out, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double: {
        char cell[1 + sizeof(quint64)];
        cell[0] = char(Number);
        const quint64 bits =
            qToLittleEndian(std::bit_cast<quint64>(*static_cast<const double*>(value.constData())));
        std::memcpy(cell + 1, &bits, sizeof bits);
        out.append(cell, sizeof cell);
        return;
    }
    case QMetaType::QString:
        appendText(out, *static_cast<const QString*>(value.constData()));
        return;
    case QMetaType::UnknownType:
        out.push_back(char(Empty));
        return;
    default:
        appendText(out, value.toString());
        return;
    }
}

// Reads the file front to back; every length is checked against what is left before anything is allocated.
class Reader {
public:
    // The count is taken once, so the device must already report all its remaining bytes here, as
    // an open disk file does.
    explicit Reader(QIODevice& device) : device_(device), left_(device.bytesAvailable()) {}

    QByteArray bytes(qint64 count) {
        if (count > left_) {
            throw FileError("the list file is truncated");
        }
        QByteArray data = device_.read(count);
        if (data.size() != count) {
            throw FileError("the list file could not be read: " + device_.errorString().toStdString());
        }
        left_ -= count;
        return data;
    }
    quint8 u8() { return quint8(bytes(1)[0]); }
    quint32 u32() { return qFromLittleEndian<quint32>(bytes(4).constData()); }
    double f64() {
        const quint64 bits = qFromLittleEndian<quint64>(bytes(8).constData());
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QString text() {
        const quint32 length = u32();
        if (qint64(length) * 2 > left_) {
            throw FileError("the list file is truncated");
        }
        const QByteArray data = bytes(qint64(length) * 2);
        QString text(qsizetype(length), Qt::Uninitialized);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(text.data(), data.constData(), std::size_t(data.size()));
        } else {
            for (quint32 i = 0; i < length; ++i) {
                text[i] = QChar(qFromLittleEndian<quint16>(data.constData() + 2 * i));
            }
        }
        return text;
    }
    bool atEnd() const { return left_ == 0; }

private:
    QIODevice& device_;
    qint64 left_;
};

QVariant readCell(Reader& in) {
    switch (in.u8()) {
    case Empty:
        return {};
    case Text: {
        const QString text = in.text();
        // Empty text is read as an empty cell, so an empty string that was saved comes back as an
        // invalid value.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Number:
        return in.f64();
    default:
        throw FileError("the list file holds an unknown kind of cell");
    }
}

// Unbuffered devices take part of a write at a time; a write that takes nothing has failed.
bool writeAll(QIODevice& device, const FileBytes& bytes) {
    const qint64 size = qint64(bytes.size());
    for (qint64 done = 0; done < size;) {
        const qint64 step = device.write(bytes.data() + done, size - done);
        if (step <= 0) {
            return false;
        }
        done += step;
    }
    return true;
}

QString reasonOf(const QIODevice& device) {
    return device.errorString().isEmpty() ? QStringLiteral("the file could not be written in full")
                                          : device.errorString();
}

} // namespace

void WriteList(QIODevice& device, int rows, int columns, const ListValueAt& valueAt) {
    FileBytes out(Magic, sizeof Magic);
    // Room for a list of prices, so that the buffer seldom moves.
    constexpr std::size_t HeaderBytes = sizeof Magic + 3 * sizeof(quint32);
    out.reserve(HeaderBytes + std::size_t(rows) * std::size_t(columns) * (1 + sizeof(quint64)));
    appendU32(out, Version);
    appendU32(out, quint32(columns));
    appendU32(out, quint32(rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            appendCell(out, valueAt(row, column));
        }
    }
    if (!writeAll(device, out)) {
        throw FileError(reasonOf(device).toStdString());
    }
}

void ReadList(QIODevice& device, int columns, int maxRows, const ListRowSink& take) {
    Reader in(device);
    if (in.bytes(sizeof Magic) != QByteArray(Magic, sizeof Magic)) {
        throw FileError("not a list file");
    }
    if (in.u32() != Version) {
        throw FileError("the list file has a version this program cannot read");
    }
    const quint32 savedColumns = in.u32();
    const quint32 savedRows = in.u32();
    if (savedColumns > quint32(columns) || savedRows > quint32(maxRows)) {
        throw FileError("the list file holds more rows or columns than the grid takes");
    }

    ListRow row;
    for (quint32 r = 0; r < savedRows; ++r) {
        row.assign(columns, QVariant());
        for (quint32 column = 0; column < savedColumns; ++column) {
            row[column] = readCell(in);
        }
        take(row);
    }
    if (!in.atEnd()) {
        throw FileError("the list file has data after its last row");
    }
}

void SaveListFile(const QString& fileName, int rows, int columns, const ListValueAt& valueAt) {
    // Unbuffered, so a write the disk takes only in part is seen here and the file is never committed.
    QSaveFile file(fileName);
    try {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            throw FileError(reasonOf(file).toStdString());
        }
        WriteList(file, rows, columns, valueAt);
        if (!file.commit()) {
            throw FileError(reasonOf(file).toStdString());
        }
    } catch (const FileError& error) {
        throw FileError(fileName.toStdString() + ": " + error.what());
    }
}

void LoadListFile(const QString& fileName, int columns, int maxRows, const ListRowSink& take) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError("could not open " + fileName.toStdString() + ": " + file.errorString().toStdString());
    }
    try {
        ReadList(file, columns, maxRows, take);
    } catch (const FileError& error) {
        throw FileError(fileName.toStdString() + ": " + error.what());
    }
}
