#include "common/ProgramFacts.h"
#include "tests/install/Command.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString AppId = QString::fromUtf8(Program::AppId);

} // namespace

// The Debian package as cpack makes it, read without installing it: its control fields and its files.
class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        QVERIFY(
            Command(QStringLiteral(CPACK_COMMAND), {QStringLiteral("--config"), QStringLiteral(CPACK_CONFIG),
                                                    QStringLiteral("-B"), folder.path()})
                .succeeded);
        const QStringList packages =
            QDir(folder.path()).entryList({QStringLiteral("pellory_*.deb")}, QDir::Files);
        QCOMPARE(packages.size(), 1);
        package = folder.filePath(packages.first());
        const Command info(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), package});
        QVERIFY(info.succeeded);
        control = info.output;
        const Command contents(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), package});
        QVERIFY(contents.succeeded);
        // Each line ends in the path, as "./usr/bin/pellory"; links add " -> target".
        for (const QString& line : contents.output.split(u'\n', Qt::SkipEmptyParts)) {
            files << line.section(QRegularExpression(QStringLiteral("\\s+")), 5, 5);
        }
    }

    void controlFieldsNameThePackage_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("name") << "Package"
                              << "^pellory$";
        QTest::newRow("version") << "Version"
                                 << "^" + QRegularExpression::escape(QString::fromUtf8(Program::Version)) +
                                        "$";
        QTest::newRow("Qt") << "Depends"
                            << "\\blibqt6widgets6\\b";
        QTest::newRow("libcurl") << "Depends"
                                 << "\\blibcurl4\\b";
        QTest::newRow("C++ runtime") << "Depends"
                                     << "\\blibstdc\\+\\+6\\b";
    }

    void controlFieldsNameThePackage() {
        QFETCH(QString, field);
        QFETCH(QString, pattern);
        // dpkg-deb indents each control field by one blank, hence the blank after ^, and the
        // multiline option lets ^ and $ match at each line of the output. A field that is absent
        // captures nothing, so the empty value fails the pattern and the message shows the bare
        // field name.
        const QRegularExpression line(QStringLiteral("^ %1: (.*)$").arg(field),
                                      QRegularExpression::MultilineOption);
        const QString value = line.match(control).captured(1);
        QVERIFY2(QRegularExpression(pattern).match(value).hasMatch(),
                 qPrintable(field + QStringLiteral(": ") + value));
    }

    void holdsWhatTheProgramNeeds_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << "./usr/bin/pellory";
        QTest::newRow("menu entry") << "./usr/share/applications/" + AppId + ".desktop";
        QTest::newRow("metainfo") << "./usr/share/metainfo/" + AppId + ".metainfo.xml";
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            QTest::addRow("icon %d", size)
                << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/").arg(size) + AppId + ".png";
        }
        QTest::newRow("scalable icon") << "./usr/share/icons/hicolor/scalable/apps/" + AppId + ".svg";
        QTest::newRow("licence") << "./usr/share/doc/pellory/LICENSE";
        QTest::newRow("notices") << "./usr/share/doc/pellory/third-party-notices.txt";
        QTest::newRow("cpp-httplib notice") << "./usr/share/doc/pellory/cpp-httplib.copyright";
    }

    void holdsWhatTheProgramNeeds() {
        QFETCH(QString, path);
        QVERIFY2(files.contains(path), qPrintable(path));
    }

    void holdsNothingElse() {
        QVERIFY(!files.contains(QStringLiteral("./usr/bin/quote-server")));
        for (const QString& path : files) {
            QVERIFY2(path == QStringLiteral("./") || path.startsWith(QStringLiteral("./usr/share/")) ||
                         path == QStringLiteral("./usr/") || path.startsWith(QStringLiteral("./usr/bin/")),
                     qPrintable(path));
        }
        QCOMPARE(files.filter(QRegularExpression(QStringLiteral("^\\./usr/bin/."))).size(), 1);
    }

private:
    QTemporaryDir folder;
    QString package;
    QString control;
    QStringList files;
};

PELLORY_TEST_MAIN(test_package, TestPackage, QCoreApplication)
#include "test_package.moc"
