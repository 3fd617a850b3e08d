/*
 * Opens a LocalFileWriter on three paths that must fail and checks the error text, that the writer
 * stays closed, and that nothing is created behind a link.
 */
#include "common/Errors.h"
#include "downloader/LocalFileWriter.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <system_error>

class TestLocalFileWriter : public QObject {
    Q_OBJECT
private slots:
    // A file that cannot be opened says why, in the operating system's words.
    void openFailureCarriesTheSystemReason_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::newRow("missing folder") << "missing/quote.csv" << ENOENT;
        QTest::newRow("a folder") << "folder" << EISDIR;
        // ELOOP is what the system gives when a link is met by an open that must not follow it.
        QTest::newRow("a link") << "link" << ELOOP;
    }
    void openFailureCarriesTheSystemReason() {
        QFETCH(QString, path);
        QFETCH(int, code);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // The link's target is deliberately not created. If the writer followed the link, the file
        // would appear, and the last check would see it.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), dir.filePath(QStringLiteral("link"))));

        LocalFileWriter writer;
        try {
            writer.open(dir.filePath(path), true);
            QFAIL("the file opened");
        } catch (const FileError& failure) {
            // The expected text is built from the error code at run time, so the test does not
            // depend on the C library's wording.
            const QString expected = QStringLiteral("cannot open the local file: ") +
                                     QString::fromStdString(std::generic_category().message(code));
            QCOMPARE(QString::fromStdString(failure.what()), expected);
        }
        QVERIFY(!writer.isOpen());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("target"))));
    }
};

PELLORY_TEST_MAIN(test_localfilewriter, TestLocalFileWriter, QCoreApplication)
#include "test_localfilewriter.moc"
