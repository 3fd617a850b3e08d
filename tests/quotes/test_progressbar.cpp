#include "common/Colours.h"
#include "common/Errors.h"
#include "quotes/ProgressBar.h"
#include "tests/support/TestRegistry.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace {

// Colour values as DrawProgressBar takes them. To compare them with pixels the tests go through
// ColourFromValue, not straight to QColor.
constexpr uint White = 0xFFFFFF;
constexpr uint Black = 0x000000;
constexpr uint BarBlue = 0xFF0000;

// The smallest rectangle holding every pixel that is not the given colour.
QRect inkBounds(const QImage& image, const QColor& background) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// The smallest rectangle holding every pixel that differs between the two pictures.
QRect changedBounds(const QImage& before, const QImage& after) {
    QRect bounds;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixelColor(x, y) != after.pixelColor(x, y)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// What the box shows, drawn by the widget itself.
QImage shown(PictureBox& box) {
    // grab() paints the widget without a window on screen, and the one fixed format lets two
    // pictures be compared with ==.
    return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestProgressBar : public QObject {
    Q_OBJECT
private slots:
    void label_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("words") << "Updating Watchlist" << 45 << "Updating Watchlist 45 %";
        QTest::newRow("no words") << "" << 45 << "45 %";
        QTest::newRow("negative") << "Update" << -5 << "Update -5 %";
        QTest::newRow("past the end") << "Update Complete" << 150 << "Update Complete 150 %";
    }
    void label() {
        QFETCH(QString, text);
        QFETCH(int, percent);
        QFETCH(QString, expected);
        QCOMPARE(ProgressLabel(text, qint16(percent)), expected);
    }

    void position_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QPoint>("expected");
        // The box measures 100 by 100. Centred means half of what is left: (100 - 41) / 2 = 29.5
        // goes to 30 and (100 - 43) / 2 = 28.5 to 28, as halves go to the even number.
        // Bottom-right is the plain difference, 100 - 41 = 59, and turns negative for a label
        // wider than the box.
        QTest::newRow("centred, 29.5 to even 30") << 2 << 41.0 << 20.0 << QPoint(30, 40);
        QTest::newRow("centred, 28.5 to even 28") << 2 << 43.0 << 20.0 << QPoint(28, 40);
        QTest::newRow("centred, height 13") << 2 << 40.0 << 13.0 << QPoint(30, 44);
        QTest::newRow("bottom-right") << 1 << 41.0 << 20.0 << QPoint(59, 80);
        QTest::newRow("bottom-right, wider than the box") << 1 << 130.0 << 120.0 << QPoint(-30, -20);
        QTest::newRow("0 top-left") << 0 << 41.0 << 20.0 << QPoint(0, 0);
        QTest::newRow("3 top-left") << 3 << 41.0 << 20.0 << QPoint(0, 0);
        QTest::newRow("-1 top-left") << -1 << 41.0 << 20.0 << QPoint(0, 0);
        QTest::newRow("top-left ignores the size") << 0 << 1e9 << 1e9 << QPoint(0, 0);
    }
    void position() {
        QFETCH(int, alignment);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QPoint, expected);
        QCOMPARE(ProgressLabelPosition(alignment, width, height, 100, 100), expected);
    }

    void positionOutOfRangeRaises_data() {
        QTest::addColumn<int>("alignment");
        QTest::newRow("bottom-right") << 1;
        QTest::newRow("centred") << 2;
    }
    // Both results fall below -32768, the least that 16 bits hold: 100 - 70000 = -69900, and half
    // of it is -34950. Top-left isn't listed, as it ignores the size.
    void positionOutOfRangeRaises() {
        QFETCH(int, alignment);
        QVERIFY_THROWS_EXCEPTION(OverflowError, ProgressLabelPosition(alignment, 70000, 10, 100, 100));
    }

    // The bar covers its share of 400 columns and one more for its edge: 45 % gives 180 + 1 = 181,
    // and 0 % still 1. From 100 % on the box's own edge cuts it off at 400.
    void barCoversPercentOfTheWidth_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("barColumns"); // columns from the left edge in the bar colour
        QTest::newRow("0: the left edge alone") << 0 << 1;
        QTest::newRow("45") << 45 << 181;
        QTest::newRow("100: edge to edge") << 100 << 400;
        QTest::newRow("150: clipped at the edge") << 150 << 400;
    }
    void barCoversPercentOfTheWidth() {
        QFETCH(int, percent);
        QFETCH(int, barColumns);
        PictureBox box;
        box.resize(400, 120);
        DrawProgressBar(box, qint16(percent), Black, BarBlue, White, 2, "Updating Watchlist");
        const QImage image = shown(box);
        // The label sits in the middle rows; the rows near the top and bottom show the bar alone.
        for (int y : {1, image.height() - 2}) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor expected = ColourFromValue(x < barColumns ? BarBlue : White);
                QVERIFY2(image.pixelColor(x, y) == expected,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
        // The words keep the percentage as given, 150 included, although the bar stops at the
        // edge.
        QCOMPARE(box.accessibleDescription(), ProgressLabel("Updating Watchlist", qint16(percent)));
    }

    void labelIsPlacedByAlignment_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("place");
        QTest::newRow("0") << 0 << "top-left";
        QTest::newRow("3") << 3 << "top-left";
        QTest::newRow("-1") << -1 << "top-left";
        QTest::newRow("1") << 1 << "bottom-right";
        QTest::newRow("2") << 2 << "centre";
    }
    void labelIsPlacedByAlignment() {
        QFETCH(int, alignment);
        QFETCH(QString, place);
        PictureBox box;
        box.resize(400, 120);
        // The bar in the background colour leaves the label's ink alone on the box.
        DrawProgressBar(box, 30, Black, White, White, alignment, "Updating Watchlist");
        const QRect ink = inkBounds(shown(box), ColourFromValue(White));
        QVERIFY(!ink.isEmpty());
        // The limits are shares of the box, so centred means within 20 of 400 pixels across and
        // within 18 of 120 down. The vertical ones are looser, since the ink of the letters
        // doesn't fill the height of a line.
        const double w = box.width();
        const double h = box.height();
        if (place == "centre") {
            QVERIFY(qAbs(ink.center().x() - w / 2) < 0.05 * w);
            QVERIFY(qAbs(ink.center().y() - h / 2) < 0.15 * h);
        } else if (place == "bottom-right") {
            QVERIFY(ink.right() > 0.9 * w);
            QVERIFY(ink.bottom() > 0.8 * h);
        } else {
            QVERIFY(ink.left() < 0.05 * w);
            QVERIFY(ink.top() < 0.3 * h);
        }
    }

    void failedPlacementKeepsTheBar() {
        PictureBox box;
        box.resize(400, 30);
        DrawProgressBar(box, 20, Black, BarBlue, White, 2, "Updating Watchlist");
        QCOMPARE(box.accessibleDescription(), "Updating Watchlist 20 %");
        QSignalSpy printed(&box, &PictureBox::Printed);

        box.resize(1, 30); // a label many times wider than the box cannot be placed in 16 bits
        DrawProgressBar(box, 100, Black, BarBlue, White, 1, QString(400, u'W'));
        QCOMPARE(printed.count(), 0);
        QCOMPARE(box.accessibleDescription(), QString());
        const QImage image = shown(box);
        for (int y = 0; y < image.height(); ++y) {
            QCOMPARE(image.pixelColor(0, y), ColourFromValue(BarBlue));
        }
    }

    void boxWithoutAreaDrawsNothing() {
        PictureBox box;
        box.resize(0, 0);
        DrawProgressBar(box, 50, Black, BarBlue, White, 2, "Updating Watchlist");
        QCOMPARE(box.accessibleDescription(), QString());
    }

    void keepsItsDrawingAcrossRepaints() {
        PictureBox box;
        box.resize(200, 40);
        DrawProgressBar(box, 60, Black, BarBlue, White, 2, "Update Complete");
        QSignalSpy printed(&box, &PictureBox::Printed);
        const QImage first = shown(box);
        // Without this check two blank pictures would pass as equal below.
        QVERIFY(first.pixelColor(0, 0) == ColourFromValue(BarBlue));
        box.repaint();
        QCOMPARE(shown(box), first);
        // The repaint comes from the kept drawing, so no text is printed anew.
        QCOMPARE(printed.count(), 0);
    }

    // A box drawn again and again shows each time what a box drawn once that way shows.
    void drawingAgainShowsAsDrawnOnce_data() {
        QTest::addColumn<QList<int>>("percents");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("looked");       // whether each drawing was seen before the next
        const QString unplaceable(60000, u'W'); // too wide to place in 16 bits: the drawing stops at the bar
        QTest::newRow("the same again")
            << QList<int>{40, 40} << QStringList{"Updating Watchlist", "Updating Watchlist"} << true;
        QTest::newRow("a longer bar")
            << QList<int>{40, 41} << QStringList{"Updating Watchlist", "Updating Watchlist"} << true;
        QTest::newRow("a shorter bar")
            << QList<int>{41, 40, 40} << QStringList{"Update", "Update", "Update"} << true;
        QTest::newRow("other words") << QList<int>{100, 100}
                                     << QStringList{"Updating Watchlist", "Update Complete"} << true;
        QTest::newRow("back to the first") << QList<int>{30, 60, 30} << QStringList{"A", "B", "A"} << true;
        QTest::newRow("stopped at the bar")
            << QList<int>{50, 50} << QStringList{"Updating Watchlist", unplaceable} << true;
        QTest::newRow("after one stopped")
            << QList<int>{50, 50, 50} << QStringList{"Updating Watchlist", unplaceable, "Updating Watchlist"}
            << true;
        QTest::newRow("after one stopped, unseen")
            << QList<int>{50, 50, 50} << QStringList{"Updating Watchlist", unplaceable, "Updating Watchlist"}
            << false;
        QTest::newRow("the same again, unseen")
            << QList<int>{40, 40} << QStringList{"Update", "Update"} << false;
    }
    void drawingAgainShowsAsDrawnOnce() {
        QFETCH(QList<int>, percents);
        QFETCH(QStringList, texts);
        QFETCH(bool, looked);
        PictureBox again;
        again.resize(400, 30);
        QSignalSpy printed(&again, &PictureBox::Printed);
        for (qsizetype step = 0; step < percents.size(); ++step) {
            DrawProgressBar(again, qint16(percents[step]), Black, BarBlue, White, 2, texts[step]);
            if (looked) {
                shown(again);
            }
        }
        PictureBox once;
        once.resize(400, 30);
        DrawProgressBar(once, qint16(percents.last()), Black, BarBlue, White, 2, texts.last());
        QCOMPARE(shown(again), shown(once));
        QCOMPARE(again.accessibleDescription(), once.accessibleDescription());
        const qsizetype placed =
            std::count_if(texts.begin(), texts.end(), [](const QString& text) { return text.size() < 100; });
        QCOMPARE(printed.count(), placed);
    }

    // A text's measured width is the width it takes when laid out, to within a pixel: the labels of the bar
    // in the alphabetic scripts, and exactly in a script whose letters join.
    void textWidthIsTheLaidOutWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("within");
        QTest::newRow("Latin") << "Updating Watchlist 45 %" << 1.0;
        QTest::newRow("accents") << "Mise à jour effectuée 100 %" << 1.0;
        QTest::newRow("Cyrillic") << QString::fromUtf8("Обновление списка 7 %") << 1.0;
        QTest::newRow("Arabic") << QString::fromUtf8("تحديث القائمة 45 %") << 0.0;
    }
    void textWidthIsTheLaidOutWidth() {
        QFETCH(QString, text);
        QFETCH(double, within);
        PictureBox box;
        box.resize(400, 40); // no scale: the box counts in pixels
        const double laidOut = QFontMetricsF(box.font()).horizontalAdvance(text);
        QVERIFY2(qAbs(box.TextWidth(text) - laidOut) <= within,
                 qPrintable(QStringLiteral("%1 against %2").arg(box.TextWidth(text)).arg(laidOut)));
    }

    void printMovesToTheNextLine() {
        PictureBox box;
        box.resize(200, 100);
        box.Scale(0, 0, 100, 100);
        box.SetCurrentX(40);
        box.SetCurrentY(10);
        QSignalSpy printed(&box, &PictureBox::Printed);
        box.Print("45 %");
        QCOMPARE(printed.count(), 1);
        QCOMPARE(printed.at(0).at(0).toString(), "45 %");
        // The next text starts at the left edge, one line lower (a unit is 2 pixels across, 1 down).
        const QImage firstLine = shown(box);
        box.Print("X");
        const QRect next = changedBounds(firstLine, shown(box));
        const double lineHeight = box.TextHeight("45 %");
        // Text printed at the old position would start near pixel 80, 40 units of 2 pixels each;
        // below 4 means the left edge. Down the box a unit is one pixel, so the line height can be
        // used as it stands, less one for rounding.
        QVERIFY2(next.left() < 4, qPrintable(QString::number(next.left())));
        QVERIFY(next.top() >= 10 + lineHeight - 1);
        QVERIFY(next.top() < 10 + 2 * lineHeight);
        // After a clear, text starts at the top-left corner again.
        box.Cls();
        QCOMPARE(box.accessibleDescription(), QString());
        const QImage cleared = shown(box);
        box.Print("X");
        const QRect top = changedBounds(cleared, shown(box));
        QVERIFY(top.left() < 4);
        QVERIFY(top.top() < lineHeight);
    }
};

PELLORY_TEST_MAIN(test_progressbar, TestProgressBar, QApplication)
#include "test_progressbar.moc"
