#include "common/Errors.h"
#include "core/CodeImport.h"
#include "core/Columns.h"
#include "core/Csv.h"
#include "core/ListExport.h"
#include "core/ListSort.h"
#include "core/WatchList.h"
#include "tests/core/ListCodes.h"
#include "tests/support/TestRegistry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {

using Order = QList<int>;

// One entry: its code and figures; empty (invalid) where a figure is missing.
struct Row {
    // The parameters are taken by value and moved on; inside each initializer the name in the
    // parentheses means the parameter, not the member. The defaults let a row be written as {"A"},
    // which leaves its figures invalid.
    Row(QString code, QVariant last = {}, QVariant change = {}, QVariant move = {}, QVariant volume = {})
        : code(std::move(code)), last(std::move(last)), change(std::move(change)), move(std::move(move)),
          volume(std::move(volume)) {}
    QString code;
    QVariant last, change, move, volume;
};

WatchList listOfRows(const QList<Row>& rows) {
    WatchList list(ColumnCount);
    for (const Row& row : rows) {
        ListRow values(ColumnCount);
        values[CodeColumn] = row.code;
        for (const int column : {LastColumn, OpenColumn, HighColumn, LowColumn, CloseColumn}) {
            values[column] = row.last;
        }
        values[ChangeColumn] = row.change;
        values[MoveColumn] = row.move;
        values[VolumeColumn] = row.volume;
        list.Append(std::move(values));
    }
    return list;
}

// Equal codes (a, A), equal figures (10 twice, 1000 twice), an entry with nothing but its code, and a move
// whose text order differs from its numeric order (12.5 % before 5.263 % as text).
WatchList sortFixture() {
    WatchList list = listOfRows({
        {"B.AX", 10.0, 0.5, "5.263 %", 1000.0},
        {"a", 2.5, -0.5, "-16.667 %", QVariant()},
        {"C", QVariant(), QVariant(), QVariant(), QVariant()},
        {"A", 10.0, 0.25, "12.5 %", 1000.0},
        {"d", -1.0, 0.0, "0 %", 20.0},
    });
    // Entry 2 is the one with nothing but a code, so it lands last in each figure column but in
    // fourth or second place by code. Its stale mark therefore has to travel to different
    // positions.
    EntryQuote stale;
    stale.stale = true;
    stale.staleReason = "refused";
    list.SetQuote(2, stale);
    return list;
}

QList<QStringList> readAll(const QByteArray& bytes, qsizetype fieldLimit = 100) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QTextStream in(&buffer);
    in.setEncoding(QStringConverter::Utf8);
    CsvReader reader(in, fieldLimit);
    QList<QStringList> records;
    CsvRecord record;
    while (reader.Next(record)) {
        records << record.fields;
    }
    return records;
}

// Imports from memory against the codes already in the list. The default room is far above what
// these inputs hold, so a test about a full list has to pass its own.
CodeImport importInto(const WatchList& list, const QByteArray& bytes, int room = 32767) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadCodes(buffer, list, room);
}

} // namespace

class TestListTransfer : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also when one fails, so a
    // German default locale can't leak into the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Each column both ways: equal values keep their order, empty cells come last either way, and a stale
    // entry takes its quote along.
    void sortsByEachColumnBothWays_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<Order>("ascending");
        QTest::addColumn<Order>("descending");
        QTest::newRow("code, regardless of case")
            << int(CodeColumn) << Order{1, 3, 0, 2, 4} << Order{4, 2, 0, 1, 3};
        for (const int column : {LastColumn, OpenColumn, HighColumn, LowColumn, CloseColumn}) {
            QTest::newRow(ColumnTable[column].header)
                << column << Order{4, 1, 0, 3, 2} << Order{0, 3, 1, 4, 2};
        }
        QTest::newRow("Change") << int(ChangeColumn) << Order{1, 4, 3, 0, 2} << Order{0, 3, 4, 1, 2};
        QTest::newRow("% Move, by value") << int(MoveColumn) << Order{1, 4, 0, 3, 2} << Order{3, 0, 4, 1, 2};
        QTest::newRow("Volume") << int(VolumeColumn) << Order{4, 0, 3, 1, 2} << Order{0, 3, 4, 1, 2};
    }
    void sortsByEachColumnBothWays() {
        QFETCH(int, column);
        QFETCH(Order, ascending);
        QFETCH(Order, descending);
        for (const bool down : {false, true}) {
            WatchList list = sortFixture();
            const QStringList before = codesOf(list);
            const std::vector<int> order = SortedOrder(list, column, down);
            QCOMPARE(Order(order.begin(), order.end()), down ? descending : ascending);
            list.Reorder(order);
            QStringList expected;
            for (const int entry : order) {
                expected << before[entry];
            }
            QCOMPARE(codesOf(list), expected);
            const int staleAt = int(std::find(order.begin(), order.end(), 2) - order.begin());
            for (int entry = 0; entry < list.Count(); ++entry) {
                QCOMPARE(list.Quote(entry).stale, entry == staleAt);
            }
            QCOMPARE(list.Quote(staleAt).staleReason, "refused");
        }
    }

    // A text where a figure belongs sorts after the numbers and before the empty cells; a NaN from an old
    // file is no number ("nan") and upsets nothing.
    void oddFiguresSortBetweenNumbersAndEmpty() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        WatchList list = listOfRows({{"E", QVariant()}, {"N", nan}, {"T", "n/a"}, {"2", 2.0}, {"1", 1.0}});
        for (const bool down : {false, true}) {
            // The three groups keep their sequence in both directions, but the direction still
            // applies among the texts. "n/a" (2) is before "nan" (1) when ascending, since a slash
            // sorts before a letter, and after it when descending.
            const std::vector<int> order = SortedOrder(list, LastColumn, down);
            QCOMPARE(Order(order.begin(), order.end()),
                     down ? (Order{3, 4, 1, 2, 0}) : (Order{4, 3, 2, 1, 0}));
        }
    }

    // Codes of plain letters and of letters beyond ASCII fold alike, so they sort together regardless of
    // case.
    void codesSortRegardlessOfCaseInAnyScript() {
        const QString eAcute(QChar(0xe9));
        const QString sharpS(QChar(0xdf));
        WatchList list = listOfRows({{"b", QVariant()},
                                     {eAcute.toUpper(), QVariant()},
                                     {"a", QVariant()},
                                     {eAcute + "1", QVariant()},
                                     {"A2", QVariant()},
                                     {"Stra" + sharpS + "e", QVariant()},
                                     {"STRASSE", QVariant()}});
        const std::vector<int> order = SortedOrder(list, CodeColumn, false);
        QCOMPARE(Order(order.begin(), order.end()), (Order{2, 4, 0, 6, 5, 1, 3}));
    }

    void aMoveIsReadAsItsNumber_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QVariant>("value"); // invalid for none
        QTest::newRow("point") << "C" << QVariant("-4.762 %") << QVariant(-4.762);
        QTest::newRow("comma where the user writes one") << "de_DE" << QVariant("5,263 %") << QVariant(5.263);
        QTest::newRow("point where the user writes a comma")
            << "de_DE" << QVariant("5.263 %") << QVariant(5.263);
        QTest::newRow("exponent") << "C" << QVariant("1E+15 %") << QVariant(1e15);
        QTest::newRow("a number kept as one") << "C" << QVariant(2.5) << QVariant(2.5);
        QTest::newRow("empty") << "C" << QVariant() << QVariant();
        QTest::newRow("no number") << "C" << QVariant("n/a") << QVariant();
    }
    void aMoveIsReadAsItsNumber() {
        QFETCH(QString, locale);
        QFETCH(QVariant, cell);
        QFETCH(QVariant, value);
        QLocale::setDefault(QLocale(locale));
        const auto read = MoveValue(cell);
        QCOMPARE(read.has_value(), value.isValid());
        if (read) {
            QCOMPARE(*read, value.toDouble());
        }
    }

    void anOrderMustNameEveryEntryOnce_data() {
        QTest::addColumn<Order>("order");
        // For three entries a valid order is a permutation of 0, 1 and 2. These rows break that by
        // length, by a repeat at the right length, by an index one past the end and by one below
        // zero.
        QTest::newRow("short") << Order{0, 1};
        QTest::newRow("twice") << Order{0, 1, 1};
        QTest::newRow("outside") << Order{0, 1, 3};
        QTest::newRow("negative") << Order{0, 1, -1};
    }
    void anOrderMustNameEveryEntryOnce() {
        QFETCH(Order, order);
        WatchList list = listOfRows({{"A"}, {"B"}, {"C"}});
        QVERIFY_THROWS_EXCEPTION(InvalidIndexError, list.Reorder({order.begin(), order.end()}));
        // The order has to be checked in full before entries move: {0, 1, 3} goes wrong only at
        // its last index, and the list must still be untouched after the throw.
        QCOMPARE(codesOf(list), QStringList({"A", "B", "C"}));
    }

    void recordsAreWrittenAsRfc4180() {
        QString text;
        QTextStream out(&text);
        // A comma, a quote, a line feed or a carriage return makes a field quoted, and quotes
        // inside are doubled. The empty field is written as nothing between two commas, and the
        // record ends in CRLF.
        WriteCsvRecord(out, {"plain", "a,b", "say \"hi\"", "two\nlines", "", "cr\rhere"});
        out.flush();
        QCOMPARE(text, "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",,\"cr\rhere\"\r\n");
    }

    void formulaLookingTextGetsAnApostrophe_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        for (const char* formula : {"=1+1", "+1", "-1", "@SUM(A1)"}) {
            QTest::newRow(formula) << formula << QString("'") + formula;
        }
        QTest::newRow("plain") << "ABC.AX"
                               << "ABC.AX";
        QTest::newRow("inside") << "A=B"
                                << "A=B";
        QTest::newRow("empty") << ""
                               << "";
    }
    void formulaLookingTextGetsAnApostrophe() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(FormulaSafe(text), written);
    }

    void recordsAreReadFromAnyText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("records");
        // The byte-order mark must not become part of the first field. If it did, the quote after
        // it would no longer open the field, and a header would not be recognised.
        QTest::newRow("CRLF, quotes, a byte-order mark")
            << QByteArray("\xEF\xBB\xBF\"code\",\"x\"\r\n\"A,B\",\"say \"\"hi\"\"\"\r\n")
            << QList<QStringList>{{"code", "x"}, {"A,B", "say \"hi\""}};
        // A lone LF and a lone CR each end a record, and the last record counts even though no
        // line break follows it.
        QTest::newRow("LF and CR lines, no final break")
            << QByteArray("a\nb\rc") << QList<QStringList>{{"a"}, {"b"}, {"c"}};
        QTest::newRow("a line break inside quotes")
            << QByteArray("\"x\r\ny\",z\r\nw") << QList<QStringList>{{"x\r\ny", "z"}, {"w"}};
        // A quote opens a quoted field only at the field's start, so the one in ab"c is plain
        // text. After the closing quote in "d"e the rest is added to the field, giving de.
        QTest::newRow("stray quotes are kept")
            << QByteArray("ab\"c,\"d\"e") << QList<QStringList>{{"ab\"c", "de"}};
        // A blank line is a record with one empty field, not a skipped one, so two commas alone
        // give three empty fields.
        QTest::newRow("blank lines") << QByteArray("\r\n\r\n,,\r\n")
                                     << QList<QStringList>{{""}, {""}, {"", "", ""}};
        QTest::newRow("an unclosed quote runs to the end")
            << QByteArray("\"abc\r\ndef") << QList<QStringList>{{"abc\r\ndef"}};
        // With a limit of 100, 101 characters come back from 200. The one extra character lets a
        // caller see that the field was too long.
        QTest::newRow("a field is cut past its limit")
            << QByteArray(200, 'x') << QList<QStringList>{{QString(101, u'x')}};
    }
    void recordsAreReadFromAnyText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, records);
        QCOMPARE(readAll(bytes), records);
    }

    void aRecordKnowsItsLine() {
        QByteArray data("a\r\n\"b\r\nc\"\r\nd\n");
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QTextStream in(&buffer);
        CsvReader reader(in, 10);
        CsvRecord record;
        QList<int> lines;
        while (reader.Next(record)) {
            lines << record.line;
        }
        QCOMPARE(lines, (QList<int>{1, 2, 4}));
    }

    // Figures as plain numbers with ".", whatever the user's locale; the move without " %" and without an
    // apostrophe; the time of last trade as the quote gave it; formula-looking texts made safe.
    void exportWritesEveryColumnPlainly() {
        // With German as the default, a figure formatted by the locale would get a decimal comma,
        // which would also split the field. The move comes in as "-4,762 %" and must go out as
        // -4.762.
        QLocale::setDefault(QLocale("de_DE"));
        WatchList list = listOfRows({
            {"ABC.AX", 1234.5, -0.5, "-4,762 %", 1234567.0},
            {"=CMD", QVariant(), QVariant(), QVariant(), QVariant()},
        });
        EntryQuote traded;
        // The zone is far from UTC on purpose: the export must show 16:05 as given, without
        // converting it to UTC or to the local zone of the machine.
        traded.lastTrade = QDateTime(QDate(2026, 12, 15), QTime(16, 5), QTimeZone("America/New_York"));
        list.SetQuote(0, traded);
        EntryQuote stale;
        stale.stale = true;
        stale.staleReason = "-1 reply from \"server\"";
        list.SetQuote(1, stale);
        // The reason starts with a minus, so it gets the apostrophe first and the CSV quoting
        // after, which puts the apostrophe inside the quotes. The numbers -0.5 and -4.762 start
        // with a minus too but stay bare. An entry without figures still fills its columns with
        // empty fields.
        QCOMPARE(ListCsv(list),
                 QByteArray(
                     "code,last,change,% move,open,high,low,close,volume,time of last trade,stale,reason\r\n"
                     "ABC.AX,1234.5,-0.5,-4.762,1234.5,1234.5,1234.5,1234.5,1234567,2026-12-15 16:05,no,\r\n"
                     "'=CMD,,,,,,,,,,yes,\"'-1 reply from \"\"server\"\"\"\r\n"));
    }

    void exportIsUtf8() {
        WatchList list = listOfRows({{QString::fromUtf8("\xc3\x89TAIN.PA")}});
        // The accented capital letter must appear as its two UTF-8 bytes, directly after the line
        // break that ends the header.
        QVERIFY(ListCsv(list).contains("\r\n\xc3\x89TAIN.PA,"));
    }

    // A failed export says why and leaves an earlier file whole.
    void anUnwritableTargetKeepsWhatWasThere() {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.csv");
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const WatchList list = listOfRows({{"ABC"}});
        bool refused = false;
        try {
            ExportListFile(path, list);
        } catch (const FileError& failure) {
            refused = QString(failure.what()).startsWith(path + ": ");
        }
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Root may write anywhere; the refusal is then tested by the folder that does not exist.
        if (!refused) {
            QVERIFY_THROWS_EXCEPTION(FileError, ExportListFile(dir.filePath("missing/list.csv"), list));
        }
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        if (refused) {
            QCOMPARE(kept.readAll(), QByteArray("earlier"));
        }
    }

    void codesAreSpeltAsTheListKeepsThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code"); // empty: no code
        QTest::newRow("upper-cased") << "abc"
                                     << "ABC";
        QTest::newRow("trimmed") << "  abc.ax\t"
                                 << "ABC.AX";
        // Upper-casing alone would give ABC.AS. A suffix that the table knows takes the table's
        // spelling, while .b in the next row is not in it and is simply upper-cased.
        QTest::newRow("the table's suffix spelling") << "abc.as"
                                                     << "ABC.As";
        QTest::newRow("no suffix of the table") << "brk.b"
                                                << "BRK.B";
        QTest::newRow("index") << "^gspc"
                               << "^GSPC";
        QTest::newRow("32 characters") << QString(32, u'a') << QString(32, u'A');
        // One leading apostrophe is dropped, which undoes what FormulaSafe adds on export. An
        // apostrophe inside a code, as in a'b below, makes the text no code.
        QTest::newRow("a spreadsheet's apostrophe") << "'=x"
                                                    << "=X";
        QTest::newRow("empty") << ""
                               << "";
        // One character above the longest code that is accepted, 32.
        QTest::newRow("33 characters") << QString(33, u'a') << "";
        QTest::newRow("a blank inside") << "ab c"
                                        << "";
        QTest::newRow("a comma") << "a,b"
                                 << "";
        QTest::newRow("a quote") << "a\"b"
                                 << "";
        QTest::newRow("an apostrophe") << "a'b"
                                       << "";
        QTest::newRow("a control character") << "a\x01"
                                             << "";
        // A decoder puts the replacement character where bytes are not valid UTF-8, so its
        // presence shows that the real code is lost.
        QTest::newRow("bytes that were not UTF-8")
            << QString("caf") + QChar(QChar::ReplacementCharacter) << "";
        QTest::newRow("a letter beyond ASCII")
            << QString::fromUtf8("\xc3\xa9tain.pa") << QString::fromUtf8("\xc3\x89TAIN.PA");
    }
    void codesAreSpeltAsTheListKeepsThem() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(ImportedCode(text), code);
    }

    void importTakesTheFirstCellOfEachLine_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("alreadyListed");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("firstSkippedLine");
        QTest::addColumn<QString>("firstSkippedText");
        // The list these files are read into holds just ABC. "Code" in the first line is taken for
        // a header and counted nowhere, the quoted "1,5" stays one cell, and ABC.AX is a different
        // code from ABC.
        QTest::newRow("a spreadsheet's CSV")
            << QByteArray("\xEF\xBB\xBF\"Code\",\"Last\"\r\n\"abc.ax\",\"1,5\"\r\n\" def \",2\r\n")
            << QStringList{"ABC.AX", "DEF"} << 0 << 0 << 0 << "";
        QTest::newRow("plain lines") << QByteArray("abc\nxyz.as\n") << QStringList{"XYZ.As"} << 1 << 0 << 0
                                     << "";
        QTest::newRow("blanks, junk and an over-long line")
            << (QByteArray("\n  \nabc\nnot a code\n,,,\n") + QByteArray(100000, 'x') + "\ndef\n")
            << QStringList{"DEF"} << 1 << 2 << 4 << "not a code";
        // Abc matches the listed ABC, and GHI repeats the ghi just taken from the file. Both count
        // as already listed, which gives 2.
        QTest::newRow("already listed, in any case, or twice in the file")
            << QByteArray("Abc\nghi\nGHI\n") << QStringList{"GHI"} << 2 << 0 << 0 << "";
        QTest::newRow("code is a code after the first line")
            << QByteArray("ghi\ncode\n") << QStringList{"GHI", "CODE"} << 0 << 0 << 0 << "";
        // The apostrophes go away again, whether the cell was quoted or not, and the header line
        // is passed over.
        QTest::newRow("an export read back") << QByteArray("code,last\r\n'=X,1\r\n\"'-Y\",2\r\n")
                                             << QStringList{"=X", "-Y"} << 0 << 0 << 0 << "";
    }
    void importTakesTheFirstCellOfEachLine() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, codes);
        QFETCH(int, alreadyListed);
        QFETCH(int, skipped);
        QFETCH(int, firstSkippedLine);
        QFETCH(QString, firstSkippedText);
        const CodeImport import = importInto(listOfRows({{"ABC"}}), file);
        QCOMPARE(import.codes, codes);
        QCOMPARE(import.alreadyListed, alreadyListed);
        QCOMPARE(import.skipped, skipped);
        QCOMPARE(import.firstSkippedLine, firstSkippedLine);
        QCOMPARE(import.firstSkippedText, firstSkippedText);
    }

    void anOverLongLineIsShownCut() {
        const CodeImport import = importInto(WatchList(ColumnCount), QByteArray(100000, 'x') + ",y\n");
        QCOMPARE(import.skipped, 1);
        // The text kept for the message is the first 60 characters and an ellipsis, so a huge line
        // can't flood it.
        QCOMPARE(import.firstSkippedText, QString(60, u'x') + QChar(0x2026));
    }

    void codesPastTheRoomAreSkipped() {
        const CodeImport import = importInto(listOfRows({{"A"}}), "a\nb\nc\nd\n", 2);
        QCOMPARE(import.codes, QStringList({"B", "C"}));
        QCOMPARE(import.alreadyListed, 1);
        QCOMPARE(import.skipped, 1);
        QCOMPARE(import.firstSkippedLine, 4);
        QVERIFY(import.listFull);
    }

    // What an export writes, an import reads back: the same codes in the same order.
    void exportAndImportRoundTrip() {
        const WatchList list =
            listOfRows({{"ABC.AX", 10.0, 0.5, "5.263 %", 100.0}, {"XYZ.As"}, {"=ODD"}, {"BRK-B", -1.0}});
        // The target list is empty, so no code can be dropped as already listed. =ODD passes
        // through the apostrophe both ways, and XYZ.As keeps its mixed-case suffix.
        const CodeImport import = importInto(WatchList(ColumnCount), ListCsv(list));
        QCOMPARE(import.codes, codesOf(list));
        QCOMPARE(import.skipped, 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included below,
// after the definition it needs.
PELLORY_TEST_MAIN(test_listtransfer, TestListTransfer, QCoreApplication)
#include "test_listtransfer.moc"
