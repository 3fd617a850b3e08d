#pragma once

#include <QByteArray>
#include <QTest>
#include <QtEndian>

// List files that must be refused, made from one good file of three columns whose cells hold at least ten
// bytes: shared by the tests of the file format and of the grid that loads it.
namespace BadListFiles {

// Offsets in the file: magic, version, column count, row count, then the cells.
constexpr int VersionAt = 8;
constexpr int ColumnsAt = 12;
constexpr int RowsAt = 16;
constexpr int CellsAt = 20;

inline QByteArray withU32(QByteArray bytes, int at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

// Adds a "bytes" column with one row for each way a file can be bad.
inline void AddRows(const QByteArray& good) {
    QVERIFY(good.size() > CellsAt + 10);
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("truncated in the magic") << good.left(4);
    QTest::newRow("truncated after the magic") << good.left(VersionAt);
    QTest::newRow("truncated in the counts") << good.left(RowsAt + 2);
    QTest::newRow("truncated before the cells") << good.left(CellsAt);
    QTest::newRow("truncated in a text") << good.left(CellsAt + 7);
    QTest::newRow("truncated by one byte") << good.left(good.size() - 1);
    QTest::newRow("foreign file") << QByteArray("Code,Last\nABC,1.5\n");
    QTest::newRow("wrong magic") << QByteArray(good).replace(0, 4, "PNG!");
    QTest::newRow("future version") << withU32(good, VersionAt, 2);
    QTest::newRow("32768 rows") << withU32(good, RowsAt, 32768);
    QTest::newRow("row count past 32 bits signed") << withU32(good, RowsAt, 0xFFFFFFFF);
    QTest::newRow("more columns than the grid") << withU32(good, ColumnsAt, 4);
    QTest::newRow("text longer than the file") << withU32(good, CellsAt + 1, 0x7FFFFFFF);
    QTest::newRow("unknown kind of cell") << QByteArray(good).replace(CellsAt, 1, "\x07");
    QTest::newRow("data after the last row") << good + QByteArray(1, '\0');
}

} // namespace BadListFiles
