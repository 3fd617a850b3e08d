#include "common/Errors.h"
#include "core/Columns.h"
#include "core/WatchList.h"
#include "tests/core/BadListFiles.h"
#include "tests/core/ListCodes.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The limit handed to each load.
constexpr int MaxEntries = 32767;

EntryQuote staleFor(const QString& reason) {
    EntryQuote quote;
    quote.stale = true;
    quote.staleReason = reason;
    return quote;
}

WatchList listOf(const QStringList& codes) {
    WatchList list(ColumnCount);
    for (const QString& code : codes) {
        ListRow values(ColumnCount);
        values[CodeColumn] = code;
        list.Append(std::move(values));
    }
    return list;
}

// The list goes through a real file, as the program saves and loads it.
QString scratchFile() {
    // The folder is static so that it lasts for the whole run and is removed at exit. The tests
    // share this one path, so each write replaces what was there.
    static const QTemporaryDir folder;
    return folder.filePath(QStringLiteral("list.tvw"));
}

QByteArray written(const WatchList& list) {
    list.Save(scratchFile());
    QFile file(scratchFile());
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read back %s", qPrintable(scratchFile()));
    }
    return file.readAll();
}

void read(WatchList& list, const QByteArray& bytes) {
    QFile file(scratchFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(scratchFile()));
    }
    file.close();
    list.Load(scratchFile(), MaxEntries);
}

} // namespace

class TestWatchList : public QObject {
    Q_OBJECT
private slots:
    void aQuoteStaysWithItsEntryAsEntriesGoAndCome() {
        WatchList list = listOf({"A.AX", "B.AX", "C.AX"});
        // The quote sits at index 2; removing entry 0 moves it to index 1 together with C.AX.
        list.SetQuote(2, staleFor("gone quiet"));
        list.Remove(0);
        QCOMPARE(codesOf(list), QStringList({"B.AX", "C.AX"}));
        QVERIFY(!list.Quote(0).stale);
        QCOMPARE(list.Quote(1).staleReason, "gone quiet");

        // Growing adds entries with an empty code and no stale mark, and shrinking drops entries
        // from the end.
        list.Resize(4);
        QCOMPARE(codesOf(list), QStringList({"B.AX", "C.AX", "", ""}));
        QVERIFY(!list.Quote(3).stale);
        list.Resize(1);
        QCOMPARE(codesOf(list), QStringList({"B.AX"}));
    }

    void aCodeReadsAsText() {
        WatchList list = listOf({"X"});
        list.SetValue(0, CodeColumn, 1234.5);
        QCOMPARE(list.Code(0), "1234.5");
        list.SetValue(0, CodeColumn, QVariant());
        QCOMPARE(list.Code(0), "");
        // This leaves only the columns before CodeColumn, so the list has no code cell, and Code
        // must give an empty text instead of reading past the row.
        list.SetColumns(CodeColumn);
        QCOMPARE(list.Code(0), "");
    }

    void entriesAreWidenedOrCutToTheColumns() {
        WatchList list(2);
        // Three cells are cut to two, and the single cell below is filled up with an invalid one.
        list.Append({"a", "b", "c"});
        list.Append({"d"});
        QCOMPARE(list.Value(0, 1), QVariant("b"));
        QVERIFY(!list.Value(1, 1).isValid());
        // Widening again doesn't bring "c" back: it was dropped, not hidden.
        list.SetColumns(3);
        QVERIFY(!list.Value(0, 2).isValid());
    }

    void valuesComeBackAndQuotesStayOutOfTheFile() {
        // The empty code in the middle must survive as an entry of its own, or the price at index
        // 2 would move.
        WatchList saved = listOf({"ABC.AX", "", "XYZ.AX"});
        saved.SetValue(2, LastColumn, 12.25);
        saved.SetQuote(0, staleFor("refused"));
        WatchList loaded(ColumnCount);
        read(loaded, written(saved));
        QCOMPARE(codesOf(loaded), codesOf(saved));
        QCOMPARE(loaded.Value(2, LastColumn), QVariant(12.25));
        QVERIFY(!loaded.Quote(0).stale);
    }

    void aRefusedReadLeavesTheListAsItWas_data() {
        // The starting file is valid and mixes texts, a number, an empty cell and a short row.
        // AddRows has to supply the "bytes" column that the test fetches.
        WatchList good(3);
        good.Append({"ABC.AX", "first"});
        good.Append({QVariant(), "second", 12.5});
        BadListFiles::AddRows(written(good));
    }
    void aRefusedReadLeavesTheListAsItWas() {
        QFETCH(QByteArray, bytes);
        WatchList list(3);
        list.Append({"keep", "this", 3.25});
        list.SetQuote(0, staleFor("kept"));
        QVERIFY_THROWS_EXCEPTION(FileError, read(list, bytes));
        // Count, value and quote are checked separately, because a load that fails halfway could
        // already have changed one of them.
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.Value(0, 2), QVariant(3.25));
        QCOMPARE(list.Quote(0).staleReason, "kept");
    }
};

PELLORY_TEST_MAIN(test_watchlist, TestWatchList, QCoreApplication)
#include "test_watchlist.moc"
