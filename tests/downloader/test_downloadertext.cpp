#include "common/Errors.h"
#include "downloader/DownloaderText.h"
#include "downloader/Pump.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

class TestDownloaderText : public QObject {
    Q_OBJECT
private slots:
    void splitUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pathBefore");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::newRow("host and path") << "http://example.com/a/b.csv?x=1&y=/"
                                       << ""
                                       << "example.com"
                                       << "/a/b.csv?x=1&y=/";
        QTest::newRow("port stays in host") << "http://127.0.0.1:8765/q"
                                            << ""
                                            << "127.0.0.1:8765"
                                            << "/q";
        QTest::newRow("no slash after host") << "http://example.com"
                                             << ""
                                             << "example.com"
                                             << "";
        // With no slash in the URL there is nothing to put in the path, so the caller's earlier
        // value survives. A blank path before the call could not show this.
        QTest::newRow("no slash keeps path") << "example.com"
                                             << "/kept"
                                             << "example.com"
                                             << "/kept";
        QTest::newRow("capital prefix stays") << "HTTP://example.com/x"
                                              << ""
                                              << "HTTP:"
                                              << "//example.com/x";
        QTest::newRow("other scheme") << "https://example.com/x"
                                      << ""
                                      << "https:"
                                      << "//example.com/x";
        QTest::newRow("user information stays") << "http://ann@example.com/x"
                                                << ""
                                                << "ann@example.com"
                                                << "/x";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
        QTest::newRow("prefix only") << "http://"
                                     << ""
                                     << ""
                                     << "";
    }
    void splitUrl() {
        QFETCH(QString, url);
        QFETCH(QString, pathBefore);
        // SplitUrl changes both arguments in place: the URL goes in whole and comes back as the
        // host alone.
        QString path = pathBefore;
        SplitUrl(url, path);
        QTEST(url, "host");
        QTEST(path, "path");
    }

    void trimAtNull_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("status then blanks") << QString("200") + QChar(0) + "    "
                                            << "200";
        QTest::newRow("starts with NUL") << QString(QChar(0)) + "abc"
                                         << "";
        QTest::newRow("first NUL counts") << QString("a") + QChar(0) + "b" + QChar(0) << "a";
    }
    void trimAtNull() {
        QFETCH(QString, text);
        QTEST(TrimAtNull(text), "expected");
    }

    void trimAtNullWithoutNulFails() {
        QVERIFY_THROWS_EXCEPTION(ConversionError, TrimAtNull("200   "));
        QVERIFY_THROWS_EXCEPTION(ConversionError, TrimAtNull(""));
    }

    void pumpRunsPendingEventsByDefault() {
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        for (int i = 0; i < 100 && !ran; ++i) {
            PumpMessages();
        }
        QVERIFY(ran);
    }

    void hookReplacesPumpAndReturnsThePrevious() {
        int first = 0;
        int second = 0;
        QVERIFY(!SetPumpHook([&] { ++first; }));
        PumpMessages();
        const PumpHook previous = SetPumpHook([&] { ++second; });
        PumpMessages();
        previous();
        QCOMPARE(first, 2);
        QCOMPARE(second, 1);
        QVERIFY(SetPumpHook({}));
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        for (int i = 0; i < 100 && !ran; ++i) {
            PumpMessages();
        }
        QVERIFY(ran);
        QCOMPARE(second, 1);
    }

    void hookMayReplaceItself() {
        int calls = 0;
        // The hook is replaced while it is still running, so the pump must cope with that. The
        // second pump finds no hook, and the count stays at 1.
        SetPumpHook([&] {
            ++calls;
            SetPumpHook({});
        });
        PumpMessages();
        PumpMessages();
        QCOMPARE(calls, 1);
    }
};

PELLORY_TEST_MAIN(test_downloadertext, TestDownloaderText, QCoreApplication)
#include "test_downloadertext.moc"
