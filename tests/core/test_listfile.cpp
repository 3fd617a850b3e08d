#include "common/Errors.h"
#include "core/ListFile.h"
#include "tests/core/BadListFiles.h"
#include "tests/core/RoundTripValues.h"
#include "tests/support/TestRegistry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>

namespace {

// The largest list that may load; the shared bad files include one that claims 32768 rows, one too
// many.
constexpr int MaxRows = 32767;

// The format's own tests keep rows in the plainest way.
using ListRows = std::deque<ListRow>;

// The callable refers to the rows, which must outlive it. Without the spelled-out return type the
// lambda would hand back a copy of the cell instead of a reference.
ListValueAt valuesOf(const ListRows& rows) {
    return [&rows](int row, int column) -> const QVariant& { return rows[row][column]; };
}

ListRowSink collectInto(ListRows& rows) {
    // Moves the cells out, so the caller must not count on what its row holds afterwards.
    return [&rows](ListRow& row) { rows.push_back(std::move(row)); };
}

void writeRows(QIODevice& device, const ListRows& rows, int columns) {
    WriteList(device, int(rows.size()), columns, valuesOf(rows));
}

void saveRows(const QString& fileName, const ListRows& rows, int columns) {
    SaveListFile(fileName, int(rows.size()), columns, valuesOf(rows));
}

ListRows loadRows(const QString& fileName, int columns, int maxRows) {
    ListRows rows;
    LoadListFile(fileName, columns, maxRows, collectInto(rows));
    return rows;
}

QByteArray written(const ListRows& rows, int columns) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeRows(buffer, rows, columns);
    return bytes;
}

// Takes the bytes by value because QBuffer needs an array it may modify, even for reading.
ListRows read(QByteArray bytes, int columns, int maxRows = MaxRows) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ListRows rows;
    ReadList(buffer, columns, maxRows, collectInto(rows));
    return rows;
}

QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    // A file that cannot be opened gives no bytes, which then fails the comparison with a written
    // list.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestListFile : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir_.isValid()); }

    void valuesComeBackExactly() {
        ListRow values = RoundTripValues();
        // NaN is not equal even to itself, so it goes in the last column, which the loop below
        // leaves out and std::isnan checks instead.
        values.push_back(std::nan(""));
        const int columns = int(values.size());
        const ListRows loaded = read(written({ListRow(columns), values}, columns), columns);
        QCOMPARE(loaded.size(), 2u);
        QCOMPARE(loaded[0], ListRow(columns));
        for (int column = 0; column < columns - 1; ++column) {
            // QVariant can find numbers of different types equal, so the type is compared
            // separately.
            QCOMPARE(loaded[1][column].typeId(), values[column].typeId());
            QCOMPARE(loaded[1][column], values[column]);
        }
        QVERIFY(std::signbit(loaded[1][6].toDouble()));
        QVERIFY(std::isnan(loaded[1][columns - 1].toDouble()));
    }

    void anEmptyTextIsKeptAsAnEmptyCell() {
        // A null text and an empty one are both read back as an invalid QVariant, so the
        // difference between them is not kept.
        const ListRows loaded = read(written({{QString(), QStringLiteral("")}}, 2), 2);
        QVERIFY(!loaded[0][0].isValid());
        QVERIFY(!loaded[0][1].isValid());
    }

    void fewerColumnsAreWidenedAndTheLargestListLoads() {
        ListRows rows(MaxRows, ListRow(2));
        rows.back()[1] = QStringLiteral("last");
        // The file has two columns and the reader asks for three, so the missing third cell is
        // filled with an invalid QVariant.
        const ListRows loaded = read(written(rows, 2), 3);
        QCOMPARE(loaded.size(), std::size_t(MaxRows));
        QCOMPARE(loaded.back(), ListRow({QVariant(), QStringLiteral("last"), QVariant()}));
    }

    void badDataIsRefused_data() {
        // The first cell must be a text: the bad versions overwrite its kind at byte 20 and its
        // length from byte 21.
        const QByteArray good = written(
            {{QStringLiteral("ABC.AX"), QStringLiteral("first"), {}}, {{}, QStringLiteral("second"), 12.5}},
            3);
        BadListFiles::AddRows(good);
    }
    void badDataIsRefused() {
        QFETCH(QByteArray, bytes);
        // The reason speaks of the list file, the name the user knows it by.
        try {
            read(bytes, 3);
            QFAIL("a bad list file was read");
        } catch (const FileError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("list file")), error.what());
        }
        const QString fileName = dir_.filePath("bad.tvw");
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing flushes the bytes to disk before the file is loaded by name.
        file.close();
        QVERIFY_THROWS_EXCEPTION(FileError, loadRows(fileName, 3, MaxRows));
    }

    // The system's own reason reaches the message, after the file's name.
    void aFileThatCannotBeOpenedSaysWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("reason");
        QTest::newRow("load a missing file")
            << "missing.tvw" << false << QString::fromUtf8(std::strerror(ENOENT));
        QTest::newRow("load a folder") << "." << false << "directory";
        // The test creates plain as an ordinary file, so using it as a folder fails with ENOTDIR.
        QTest::newRow("save under a file")
            << "plain/list.tvw" << true << QString::fromUtf8(std::strerror(ENOTDIR));
    }

    void aFileThatCannotBeOpenedSaysWhy() {
        QFETCH(QString, name);
        QFETCH(bool, saving);
        QFETCH(QString, reason);
        QFile plain(dir_.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString fileName = dir_.filePath(name);
        try {
            if (saving) {
                saveRows(fileName, {}, 3);
            } else {
                loadRows(fileName, 3, MaxRows);
            }
            QFAIL("the file was taken");
        } catch (const FileError& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(fileName + ": ") && message.contains(reason, Qt::CaseInsensitive),
                     error.what());
        }
    }

    void aDeviceThatTakesNothingFailsTheWrite() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // Even a list without rows has a header to write, so the refusal shows without any cells.
        QVERIFY_THROWS_EXCEPTION(FileError, writeRows(buffer, {}, 3));
    }

    void aFileSaveWritesWhatADeviceGetsAndReplacesTheWholeFile() {
        const QString fileName = dir_.filePath("list.tvw");
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Much longer than the new list, so any old bytes left at the end would show in the
        // comparison.
        old.write(QByteArray(100000, 'z'));
        old.close();
        const ListRows rows = {{{}, QStringLiteral("IBM"), 1.5}};
        saveRows(fileName, rows, 3);
        QCOMPARE(readAll(fileName), written(rows, 3));
        QCOMPARE(loadRows(fileName, 3, MaxRows), rows);
    }

    void aFailedSaveNamesTheFileAndLeavesNone() {
        const QString fileName = dir_.filePath("no/such/folder/list.tvw");
        try {
            saveRows(fileName, {}, 3);
            QFAIL("the save did not fail");
        } catch (const FileError& error) {
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(fileName + ": "), error.what());
        }
        // The missing folders are not created along the way, and no file is left behind.
        QVERIFY(!QFile::exists(fileName));
    }

private:
    QTemporaryDir dir_;
};

PELLORY_TEST_MAIN(test_listfile, TestListFile, QCoreApplication)
#include "test_listfile.moc"
