#include "common/Errors.h"
#include "core/GridAlignment.h"
#include "core/UserSettings.h"
#include "tests/support/TemporarySettings.h"
#include "tests/support/TestRegistry.h"
#include "tests/watchlist/GridSupport.h"
#include "watchlist/GridControl.h"
#include "watchlist/IntervalSetting.h"
#include "watchlist/WatchListGrid.h"
#include "watchlist/WatchListStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

class TestWatchListStore : public QObject {
    Q_OBJECT
public:
    explicit TestWatchListStore(const QString& home) : home_(home) {}

private slots:
    void init() {
        QVERIFY(work_.emplace().isValid());
        deletePicture_.fill(Qt::black);
        QSettings(UserSettings::Organization()).clear();
    }

    void pathExists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file") << "list.tvw" << true;
        QTest::newRow("directory") << "folder" << true;
        QTest::newRow("dangling link") << "dangling" << true;
        QTest::newRow("missing") << "nothing.tvw" << false;
        QTest::newRow("wildcards are literal") << "*.tvw" << false;
        QTest::newRow("a name with a star") << "a*b" << true;
    }
    void pathExists() {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        const QDir dir(work_->path());
        writeAll(dir.filePath("list.tvw"), "x");
        writeAll(dir.filePath("a*b"), "x");
        QVERIFY(dir.mkdir("folder"));
        // The target "gone" is never created. A check that follows links would report this entry
        // as missing, yet the name is taken, so PathExists must look at the link itself.
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
        const QString path = dir.filePath(name);
        QCOMPARE(PathExists(path), exists);
        // The check must leave the path it was given unchanged.
        QCOMPARE(path, dir.filePath(name));
    }

    void anEmptyPathDoesNotExist() { QVERIFY(!PathExists(QString())); }

    void theListFileGoesBesideTheProgramWhenItMayWriteThere() {
        QCOMPARE(ChooseWatchListPlaces(work_->path(), work_->filePath("data")).file(),
                 QDir(work_->path()).filePath("watchlist.tvw"));
        // Choosing the program's folder must not create the data folder, nor leave any trial file
        // behind; the listing below includes hidden entries for that reason.
        QVERIFY(!QFileInfo::exists(work_->filePath("data")));
        QCOMPARE(QDir(work_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void elseTheListFileGoesIntoTheUsersDataFolder() {
        const QString data = TemporarySettings::DataFolder(work_->path());
        QCOMPARE(ChooseWatchListPlaces(work_->filePath("not/here"), data).file(),
                 QDir(data).filePath("watchlist.tvw"));
        QVERIFY(QFileInfo(data).isDir());
    }

    void theListFileOfThisRunIsChosenOnce() {
        const QString file = WatchListFiles().file();
        QCOMPARE(file, QDir(QCoreApplication::applicationDirPath()).filePath("watchlist.tvw"));
        QCOMPARE(WatchListFiles().file(), file);
        QCOMPARE(WatchListFiles().other(),
                 QDir(TemporarySettings::DataFolder(home_)).filePath("watchlist.tvw"));
    }

    // An installed program keeps its list in the data folder even where it may write beside itself.
    void anInstalledProgramKeepsItsListInTheDataFolder_data() {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("metainfo");
        QTest::addColumn<bool>("installed");
        // The path is relative to the parent of the program's folder. Both the folder name "bin"
        // and this exact file are needed to count as installed; each of the other rows breaks one
        // of the two conditions.
        const QString metainfo = "share/metainfo/net.tavrune.Pellory.metainfo.xml";
        QTest::newRow("bin with the metainfo") << "bin" << metainfo << true;
        QTest::newRow("bin without it") << "bin"
                                        << "" << false;
        QTest::newRow("another application's metainfo")
            << "bin"
            << "share/metainfo/org.example.Other.metainfo.xml" << false;
        QTest::newRow("a folder not named bin") << "build" << metainfo << false;
    }
    void anInstalledProgramKeepsItsListInTheDataFolder() {
        QFETCH(QString, programDir);
        QFETCH(QString, metainfo);
        QFETCH(bool, installed);
        const QDir prefix(work_->path());
        QVERIFY(prefix.mkpath(programDir));
        if (!metainfo.isEmpty()) {
            QVERIFY(prefix.mkpath(QFileInfo(metainfo).path()));
            writeAll(prefix.filePath(metainfo), "<component/>");
        }
        const QString program = prefix.filePath(programDir);
        const QString data = prefix.filePath("data");
        QCOMPARE(IsInstalledProgram(program), installed);
        // The program folder is writable in all rows, so only the installed state decides. Both
        // places are filled in either way; file() and other() merely swap.
        const WatchListPlaces places = ChooseWatchListPlaces(program, data);
        QCOMPARE(places.besideProgram, QDir(program).filePath("watchlist.tvw"));
        QCOMPARE(places.inDataFolder, QDir(data).filePath("watchlist.tvw"));
        QCOMPARE(places.file(), installed ? places.inDataFolder : places.besideProgram);
        QCOMPARE(places.other(), installed ? places.besideProgram : places.inDataFolder);
    }

    // Neither place takes the list: the failure names both, and nothing is left half-written.
    void aSaveNeitherPlaceTakesThrows() {
        GridControl grid;
        SetUpWatchListGrid(grid);
        // The leading tab leaves column 0 empty for the delete picture and puts the code into
        // column 1.
        grid.AddItem("\tIBM");
        // A regular file stands where both paths need a folder, so neither can be created,
        // whatever rights the user running the test has.
        writeAll(work_->filePath("file"), "x");
        const WatchListPlaces places{work_->filePath("file/a/watchlist.tvw"),
                                     work_->filePath("file/b/watchlist.tvw")};
        try {
            SaveWatchList(grid, places);
            QFAIL("the save went through");
        } catch (const FileError& failure) {
            const QString reason = QString::fromStdString(failure.what());
            QVERIFY2(reason.contains(places.besideProgram + ": "), qPrintable(reason));
            QVERIFY2(reason.contains(places.inDataFolder + ": "), qPrintable(reason));
        }
    }

    void withoutAFileTheListStartsEmpty() {
        GridControl grid;
        SetUpWatchListGrid(grid);
        grid.AddItem("\tOLD");
        LoadWatchList(grid, deletePicture_, work_->filePath("watchlist.tvw"));
        // The one row left is the header: loading drops the old entry even though there is no file
        // to read.
        QCOMPARE(grid.Rows(), 1);
    }

    void aSavedListComesBackWithItsDeletePictures() {
        const QString file = work_->filePath("watchlist.tvw");
        GridControl saved;
        SetUpWatchListGrid(saved);
        for (const char* code : {"\tBHP.AX", "\tIBM", "\tABC.As"}) {
            saved.AddItem(code);
        }
        saved.SetCell(GridControl::CellValue, 2, 2, 123.456789);
        SaveWatchList(saved, file);

        GridControl grid;
        SetUpWatchListGrid(grid);
        LoadWatchList(grid, deletePicture_, file);
        QCOMPARE(grid.Rows(), 4);
        QCOMPARE(grid.TextMatrix(1, 1), "BHP.AX");
        QCOMPARE(grid.TextMatrix(3, 1), "ABC.As");
        QCOMPARE(grid.Value(2, 2), QVariant(123.456789));
        for (int row = 1; row < 4; ++row) {
            QCOMPARE(grid.Cell(GridControl::CellPicture, row, 0).value<QPixmap>().cacheKey(),
                     deletePicture_.cacheKey());
            QCOMPARE(grid.Cell(GridControl::CellPictureAlignment, row, 0).toInt(),
                     int(GridAlignCentreCentre));
        }
    }

    void aListWithNoEntriesLeavesOnlyTheHeaderRow() {
        const QString file = work_->filePath("watchlist.tvw");
        GridControl saved;
        SetUpWatchListGrid(saved);
        SaveWatchList(saved, file);
        GridControl grid;
        SetUpWatchListGrid(grid);
        LoadWatchList(grid, deletePicture_, file);
        QCOMPARE(grid.Rows(), 1);
        // Pictures belong to entries only, so with none loaded the header's first cell must stay
        // bare.
        QVERIFY(grid.Cell(GridControl::CellPicture, 0, 0).value<QPixmap>().isNull());
    }

    void anUnreadableFileIsMovedAsideAndTheListStartsEmpty_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("foreign") << QByteArray("not a watch list");
        QByteArray tooMany("PellGrid");
        // The numbers follow the eight letters as 32-bit little-endian values, whatever the
        // machine's byte order. The last, 32768, is one past the limit named in the row below.
        for (const quint32 number : {1u, 10u, 32768u}) {
            const quint32 little = qToLittleEndian(number);
            tooMany.append(reinterpret_cast<const char*>(&little), sizeof little);
        }
        QTest::newRow("more than 32767 entries") << tooMany;
    }
    void anUnreadableFileIsMovedAsideAndTheListStartsEmpty() {
        QFETCH(QByteArray, bytes);
        const QString file = work_->filePath("watchlist.tvw");
        writeAll(file, bytes);
        GridControl grid;
        SetUpWatchListGrid(grid);
        LoadWatchList(grid, deletePicture_, file);
        QCOMPARE(grid.Rows(), 1);
        QVERIFY(!PathExists(file));
        const QStringList aside = setAside();
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(work_->filePath(aside[0])), bytes);

        // Saving afterwards writes to the usual name again and must not touch the copy set aside.
        SaveWatchList(grid, file);
        QCOMPARE(readAll(work_->filePath(aside[0])), bytes);
    }

    void aSecondUnreadableFileNeverReplacesTheFirst() {
        const QString file = work_->filePath("watchlist.tvw");
        GridControl grid;
        SetUpWatchListGrid(grid);
        QList<QByteArray> contents;
        for (int attempt = 0; attempt < 3; ++attempt) {
            contents << QByteArray("garbage ") + QByteArray::number(attempt);
            writeAll(file, contents.last());
            LoadWatchList(grid, deletePicture_, file);
        }
        QList<QByteArray> kept;
        for (const QString& name : setAside()) {
            kept << readAll(work_->filePath(name));
        }
        std::sort(kept.begin(), kept.end());
        QCOMPARE(kept, contents);
    }

    void aSaveThatCannotBeWrittenThrows() {
        GridControl grid;
        SetUpWatchListGrid(grid);
        // The folder "missing" does not exist, and saving to a single path reports that instead of
        // creating it.
        QVERIFY_THROWS_EXCEPTION(FileError, SaveWatchList(grid, work_->filePath("missing/watchlist.tvw")));
    }

    void theIntervalIsZeroWhenNoneIsStored() { QCOMPARE(ReadInterval(), "0"); }

    void theIntervalIsStoredAsText_data() {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("read");
        QTest::newRow("whole") << "5"
                               << "5";
        QTest::newRow("decimal") << "2.5"
                                 << "2.5";
        QTest::newRow("zero") << "0"
                              << "0";
        QTest::newRow("an earlier version's decimal comma") << "2,5"
                                                            << "2.5";
        QTest::newRow("comma and exponent") << "-1,5E+15"
                                            << "-1.5E+15";
        QTest::newRow("a comma that is no decimal comma") << "1,2,3"
                                                          << "1,2,3";
        QTest::newRow("empty") << ""
                               << "";
    }
    void theIntervalIsStoredAsText() {
        QFETCH(QString, minutes);
        QFETCH(QString, read);
        WriteInterval(minutes);
        QCOMPARE(ReadInterval(), read);
        // Written through to the user's settings file at once, under the organisation's name alone, in the
        // layout every version reads.
        const QByteArray written = readAll(TemporarySettings::SettingsFile(home_));
        QVERIFY2(written.contains("[Settings]\nminTillUpdate="), written.constData());
    }

private:
    QStringList setAside() const {
        static const QRegularExpression name(
            QStringLiteral("^watchlist\\.tvw\\.unreadable-\\d{8}-\\d{6}(-\\d+)?$"));
        const QStringList all = QDir(work_->path()).entryList(QDir::Files);
        QStringList matching;
        for (const QString& entry : all) {
            if (name.match(entry).hasMatch()) {
                matching << entry;
            }
        }
        return matching;
    }

    QString home_;
    std::optional<QTemporaryDir> work_;
    // A QPixmap needs a running GUI application, so the test object can only be created after
    // QApplication.
    QPixmap deletePicture_{19, 19};
};

namespace {

// The settings store and the data folder point into a temporary home before anything reads them.
int RunWatchListStore(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    TemporarySettings::UseIn(home.path());
    QApplication app(argc, argv);
    TestWatchListStore test(home.path());
    return QTest::qExec(&test, argc, argv);
}

} // namespace

PELLORY_TEST_RUN(test_watchliststore, RunWatchListStore)

#include "test_watchliststore.moc"
