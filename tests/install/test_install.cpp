#include "common/ProgramFacts.h"
#include "core/UserSettings.h"
#include "tests/install/Command.h"
#include "tests/support/TemporarySettings.h"
#include "tests/support/TestRegistry.h"
#include "watchlist/WatchListStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <unistd.h>

namespace {

const QString ListName = QStringLiteral("watchlist.tvw");
const QString DataFolder = UserSettings::Organization();
const QString AppId = QString::fromUtf8(Program::AppId);
// An ordinary user's ids, for running the program where root's privileges would let it write anyway.
constexpr uid_t Nobody = 65534;

bool runCommand(const QString& program, const QStringList& arguments) {
    return Command(program, arguments).succeeded;
}

// The section names of an ELF file, as readelf lists them.
QString Sections(const QString& file) {
    return Command(QStringLiteral("readelf"),
                   {QStringLiteral("--section-headers"), QStringLiteral("--wide"), file})
        .output;
}

// Copies a file the program needs into a folder every user can read.
bool CopyReadable(const QString& from, const QString& to) {
    // Stops at the first step that fails. QFile::copy does not overwrite, so a target that already
    // exists makes this return false.
    return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOther | QFile::ReadGroup);
}

// The sanitizers' options with their suppressions file moved to `folder`, for a user who cannot read the
// source.
QString SanitizerOptionsIn(const QString& options, const QString& folder) {
    QStringList parts = options.split(u':');
    for (QString& part : parts) {
        const QString key = QStringLiteral("suppressions=");
        if (part.startsWith(key)) {
            const QString copy = folder + QStringLiteral("/lsan.supp");
            if (!QFile::exists(copy)) {
                CopyReadable(part.mid(key.size()), copy);
            }
            part = key + copy;
        }
    }
    return parts.join(u':');
}

} // namespace

// The desktop install: what lands where, and the installed program in a prefix it cannot write to.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        // The program may run as another user below, who may not reach the build tree (a clone in root's
        // home): everything it needs is in this folder, which that user can read.
        QVERIFY(QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ReadOther |
                                                       QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
        // Qt looks for this kind of plugin in a subfolder named generic, so the last test points
        // QT_PLUGIN_PATH at the parent folder, plugins.
        QVERIFY(CopyReadable(QStringLiteral(CLOSER_PLUGIN),
                             root.filePath(QStringLiteral("plugins/generic/")) +
                                 QFileInfo(QStringLiteral(CLOSER_PLUGIN)).fileName()));
        prefix = root.filePath(QStringLiteral("prefix"));
        // Runs the install rules of a tree that is already built; --prefix takes the place of the
        // prefix configured there.
        QVERIFY(
            runCommand(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                                                       QStringLiteral("--prefix"), prefix}));
    }

    // Qt Test calls this after the last test even when tests have failed, and so before root's
    // destructor deletes the folder.
    void cleanupTestCase() {
        // Hands the prefix back so the temporary folder can be removed by any user.
        runCommand(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), prefix});
    }

    void installsTheProgramStrippedWithALinkToItsDebugInfo() {
        const QFileInfo program(prefix + QStringLiteral("/bin/pellory"));
        QVERIFY(program.isFile());
        QVERIFY(program.isExecutable());
        const QString installed = Sections(program.filePath());
        // This check also shows that readelf gave a listing: on empty text the two negative checks
        // below would pass by themselves.
        QVERIFY(installed.contains(QStringLiteral(".gnu_debuglink")));
        QVERIFY(!installed.contains(QStringLiteral(".debug_info")));
        // The full symbol table must be gone too, not just the debug sections.
        QVERIFY(!installed.contains(QStringLiteral(".symtab")));
        // The debug information stays in the build tree; the link section in the program holds
        // only the debug file's name and a checksum.
        QVERIFY(
            Sections(QStringLiteral(BUILD_DIR "/bin/pellory.debug")).contains(QStringLiteral(".debug_info")));
    }

    void installsNoQuoteServerUnlessAskedTo() {
        QVERIFY(!QFile::exists(prefix + QStringLiteral("/bin/quote-server")));
    }

    void installsTheDesktopEntry() {
        const QString entry =
            prefix + QStringLiteral("/share/applications/") + AppId + QStringLiteral(".desktop");
        // QSettings accepts a missing file and answers with empty values, so existence is checked
        // first to give a clearer failure.
        QVERIFY(QFile::exists(entry));
        QSettings desktop(entry, QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        QCOMPARE(desktop.value(QStringLiteral("Name")).toString(), QStringLiteral("Pellory"));
        QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("pellory"));
        // An icon name without path or extension, matching the PNG and SVG file names that the
        // icon tests look for.
        QCOMPARE(desktop.value(QStringLiteral("Icon")).toString(), AppId);
        // QSettings would split the list at its semicolons, so the line is compared as written.
        QVERIFY(FileText(entry).split(u'\n').contains(QStringLiteral("Categories=Office;Finance;")));
    }

    void installsTheMetainfo_data() {
        QTest::addColumn<QString>("mustSay");
        QTest::newRow("id") << "<id>" + AppId + "</id>";
        QTest::newRow("menu entry") << "<launchable type=\"desktop-id\">" + AppId + ".desktop</launchable>";
        QTest::newRow("program") << "<binary>pellory</binary>";
        QTest::newRow("screenshot") << "<image>" PELLORY_SCREENSHOT_URL "</image>";
        QTest::newRow("licence") << "<project_license>MIT</project_license>";
        QTest::newRow("release") << "<release version=\"" + QString::fromUtf8(Program::Version) + "\"";
    }

    void installsTheMetainfo() {
        QFETCH(QString, mustSay);
        // FileText gives an empty string for a file it cannot open, so a missing file fails every
        // row.
        QVERIFY(
            FileText(prefix + QStringLiteral("/share/metainfo/") + AppId + QStringLiteral(".metainfo.xml"))
                .contains(mustSay));
    }

    // What the software centres and the menus read passes the validators they are checked with.
    void desktopFilesPassTheirValidators_data() {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("menu entry") << "desktop-file-validate" << QStringList()
                                    << "/share/applications/" + AppId + ".desktop";
        // With --no-net the validator checks no web links, so the result does not depend on a
        // network.
        QTest::newRow("metainfo") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                  << "/share/metainfo/" + AppId + ".metainfo.xml";
    }

    void desktopFilesPassTheirValidators() {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString program = QStandardPaths::findExecutable(validator);
        QVERIFY2(!program.isEmpty(), "missing validator; scripts/deps installs it");
        // The + binds tighter than <<, so the full path is appended as the last argument.
        const Command check(program, arguments << prefix + file);
        // The message holds the validator's standard output; its standard error has already gone
        // to the test's log.
        QVERIFY2(check.succeeded, qPrintable(check.output));
    }

    void installsTheIconAtEachSize_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            QTest::addRow("%dx%d", size, size) << size;
        }
    }

    void installsTheIconAtEachSize() {
        QFETCH(int, size);
        // Both %1 marks take the same number: size 48 looks in hicolor/48x48/apps.
        const QImage icon(prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/").arg(size) + AppId +
                          QStringLiteral(".png"));
        // A null image means the file is missing or cannot be decoded; the next check compares its
        // real pixels with the folder's name.
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(size, size));
    }

    void installsTheScalableIcon() {
        const QString drawing = FileText(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/") +
                                         AppId + QStringLiteral(".svg"));
        QVERIFY(drawing.contains(QStringLiteral("<svg")));
        QVERIFY(drawing.contains(QStringLiteral("viewBox=\"0 0 256 256\"")));
    }

    void installsTheLicenceNotices_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("mustSay");
        QTest::newRow("Qt") << "qt6-base.copyright"
                            << "LGPL-3";
        QTest::newRow("LGPL text") << "LGPL-3"
                                   << "GNU LESSER GENERAL PUBLIC LICENSE";
        // Version 3 of the LGPL builds on the terms of the GPL, so its text is not complete
        // without this one.
        QTest::newRow("GPL text") << "GPL-3"
                                  << "GNU GENERAL PUBLIC LICENSE";
        QTest::newRow("libcurl") << "libcurl.copyright"
                                 << "Daniel Stenberg";
        QTest::newRow("cpp-httplib") << "cpp-httplib.copyright"
                                     << "Permission is hereby granted";
        QTest::newRow("index") << "third-party-notices.txt"
                               << "qt6-base.copyright";
        QTest::newRow("Pellory") << "LICENSE"
                                 << "Copyright (c) 2026 Tavrune Software";
    }

    void installsTheLicenceNotices() {
        QFETCH(QString, file);
        QFETCH(QString, mustSay);
        // A missing notice reads as empty text and fails here, with its file name as the message.
        QVERIFY2(FileText(prefix + QStringLiteral("/share/doc/pellory/") + file).contains(mustSay),
                 qPrintable(file));
    }

    void chosenListFolderFallsBackWhenNoFileCanBeMade_data() {
        QTest::addColumn<QString>("programDir");
        // Folders where not even root can create a file.
        QTest::newRow("missing folder") << root.filePath(QStringLiteral("missing"));
        // Only the path is given here; the test body makes the file.
        QTest::newRow("a file, not a folder") << root.filePath(QStringLiteral("plain-file"));
        QTest::newRow("kernel's process folder") << QStringLiteral("/proc");
    }

    void chosenListFolderFallsBackWhenNoFileCanBeMade() {
        QFETCH(QString, programDir);
        // Made again for each row, which is harmless because WriteOnly truncates the file; only
        // the second row uses it as its program folder.
        QFile plain(root.filePath(QStringLiteral("plain-file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString dataDir = root.filePath(QStringLiteral("choose-data/") + DataFolder);
        QCOMPARE(ChooseWatchListPlaces(programDir, dataDir).file(), dataDir + u'/' + ListName);
        // On the first row nothing in the test has made this folder, so the code under test must
        // have; later rows find it there.
        QVERIFY(QFileInfo(dataDir).isDir());
        QVERIFY(!QFile::exists(programDir + u'/' + ListName));
    }

    // Runs last: it takes away the write permission on the prefix.
    void installedProgramKeepsItsListInTheUsersDataFolder() {
        QVERIFY(runCommand(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), prefix}));
        const QString home = root.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const bool asRoot = geteuid() == 0;
        // Root may write into a read-only folder; the program runs as an ordinary user, as it would be used.
        if (asRoot) {
            QCOMPARE(chown(QFile::encodeName(home).constData(), Nobody, Nobody), 0);
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        TemporarySettings::AddTo(environment, home);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), root.filePath(QStringLiteral("plugins")));
        for (const QString& name : {QStringLiteral("LSAN_OPTIONS"), QStringLiteral("ASAN_OPTIONS")}) {
            if (environment.contains(name)) {
                environment.insert(name, SanitizerOptionsIn(environment.value(name), root.path()));
            }
        }
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("pellory-closer"));
        environment.insert(QStringLiteral("PELLORY_QUOTE_HOST"), QStringLiteral("127.0.0.1:9"));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        if (asRoot) {
            program.setChildProcessModifier([] {
                if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) {
                    _exit(126);
                }
            });
        }
        program.start(prefix + QStringLiteral("/bin/pellory"), {});
        QVERIFY(program.waitForStarted(30000));
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished(10000);
            QFAIL("the installed program did not close");
        }
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QVERIFY(QFileInfo(QDir(TemporarySettings::DataFolder(home)).filePath(ListName)).isFile());
        QVERIFY(!PathExists(prefix + QStringLiteral("/bin/") + ListName));
    }

private:
    // Deletes the folder and its contents, prefix included, when the test object is destroyed.
    QTemporaryDir root;
    QString prefix;
};

// A core application is enough: QImage reads files without a GUI application, and the windows
// belong to the child process.
PELLORY_TEST_MAIN(test_install, TestInstall, QCoreApplication)
#include "test_install.moc"
