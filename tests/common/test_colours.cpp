/*
 * Checks that ColourFromValue unpacks a plain number into a QColor and maps the system colour
 * values to entries of the application's palette.
 */
#include "common/Colours.h"
#include "tests/support/TestRegistry.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

class TestColours : public QObject {
    Q_OBJECT
private slots:
    void blueGreenRedValues() {
        QCOMPARE(ColourFromValue(ColourValue::Green), QColor(0, 128, 0));
        QCOMPARE(ColourFromValue(ColourValue::Red), QColor(255, 0, 0));
        QCOMPARE(ColourFromValue(ColourValue::Blue), QColor(0, 0, 192));
        // The low byte is red, the middle one green and the high one blue: 0x123456 gives red
        // 0x56, green 0x34 and blue 0x12.
        QCOMPARE(ColourFromValue(0x123456), QColor(0x56, 0x34, 0x12));
    }
    void systemColoursFollowThePalette() {
        const QPalette palette = QGuiApplication::palette();
        QCOMPARE(ColourFromValue(ColourValue::ButtonFace), palette.color(QPalette::Button));
        QCOMPARE(ColourFromValue(ColourValue::Highlight), palette.color(QPalette::Highlight));
        QCOMPARE(ColourFromValue(ColourValue::WindowText), palette.color(QPalette::WindowText));
    }
};

PELLORY_TEST_MAIN(test_colours, TestColours, QGuiApplication)
#include "test_colours.moc"
