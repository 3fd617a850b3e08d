/*
 * Checks the conversion of twips to whole pixels at fifteen twips a pixel, for single lengths and
 * for rectangles.
 */
#include "common/Twips.h"
#include "tests/support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

class TestTwips : public QObject {
    Q_OBJECT
private slots:
    void pixelsRoundToTheNearest_data() {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("under half a pixel") << 7 << 0;
        // 8 / 15 is 0.53 and rounds up, 7 / 15 is 0.47 and rounds down; no whole number of twips
        // falls exactly halfway.
        QTest::newRow("half a pixel") << 8 << 1;
        QTest::newRow("one pixel") << 15 << 1;
        QTest::newRow("just under one and a half") << 22 << 1;
        QTest::newRow("one and a half") << 23 << 2;
        QTest::newRow("the window's width") << 10860 << 724;
    }
    void pixelsRoundToTheNearest() {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(PixelsFromTwips(twips), pixels);
        // Position and size are converted alike.
        QCOMPARE(RectFromTwips(twips, twips, twips, twips), QRect(pixels, pixels, pixels, pixels));
    }
};

PELLORY_TEST_MAIN(test_twips, TestTwips, QCoreApplication)
#include "test_twips.moc"
