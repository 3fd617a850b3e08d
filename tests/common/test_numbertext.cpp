/*
 * Feeds tables of texts and values to the number functions, one direction at a time: text to
 * double, double to text, prices and whole numbers. The functions that write for the user follow
 * the default locale, while the parser and the invariant form keep the decimal point. The default
 * locale is therefore state the tests share, and some of them switch it to German.
 */
#include "common/NumberText.h"
#include "tests/support/TestRegistry.h"

#include <QLocale>
#include <QTest>
#include <limits>

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row too, so the German locale that priceText leaves
    // behind does not reach the next row's first comparison.
    void init() { QLocale::setDefault(QLocale::c()); }

    void fromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "12.34" << 12.34;
        QTest::newRow("plus sign") << "+0.12" << 0.12;
        QTest::newRow("minus sign") << "-0.05" << -0.05;
        // Blanks are skipped even between digits, so the 1 and the 2 join into 12.
        QTest::newRow("blank inside") << "1 2" << 12.0;
        QTest::newRow("tabs and line feeds") << "\t3\n4\n" << 34.0;
        QTest::newRow("blank after sign") << "- 5" << -5.0;
        // Unlike a tab or a line feed, a carriage return ends the number.
        QTest::newRow("stops at carriage return") << "812\r\n" << 812.0;
        QTest::newRow("stops at comma") << "7,5" << 7.0;
        QTest::newRow("stops at colon") << "1:30" << 1.0;
        QTest::newRow("stops at letter") << "7x" << 7.0;
        QTest::newRow("N/A") << "N/A" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blanks only") << "   " << 0.0;
        QTest::newRow("quoted") << "\"12\"" << 0.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("trailing point") << "5." << 5.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("exponent") << "1.5E3" << 1500.0;
        QTest::newRow("lower-case exponent") << "2e-2" << 0.02;
        // An E with no digits after it is left out, and the 4 before it still counts.
        QTest::newRow("exponent without digits") << "4E" << 4.0;
        QTest::newRow("exponent sign without digits") << "4E+x" << 4.0;
        // A value past the range of a double reads as 0, not as infinity.
        QTest::newRow("too large") << "1E400" << 0.0;
        QTest::newRow("too small") << "1E-400" << 0.0;
        QTest::newRow("comma is not a decimal point") << "2,50" << 2.0;
        QTest::newRow("non-ascii digits") << QString::fromUtf8("\u0663") << 0.0;
        // Far more digits than a double holds: 400 nines after the point round up to 1.
        QTest::newRow("long digits") << QString(400, u'9').prepend(u'.') << 1.0;
    }
    void fromText() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a tiny relative difference, but an expected 0 is met only by 0.
        QCOMPARE(NumberFromText(text), expected);
    }

    void fromTextIgnoresLocale() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(NumberFromText(u"2.5"), 2.5);
    }

    void toText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("whole") << 5.0 << "5";
        QTest::newRow("no thousands separator") << 1000.0 << "1000";
        QTest::newRow("negative") << -4.762 << "-4.762";
        // The sum is stored as 0.30000000000000004; cut to fifteen significant digits it is 0.3.
        QTest::newRow("fifteen digits") << 0.1 + 0.2 << "0.3";
        QTest::newRow("fraction") << 2.5 << "2.5";
        QTest::newRow("large whole") << 123456789012345.0 << "123456789012345";
        // The plain form ends at fifteen digits: 123456789012345 above still fits, 1e15 has
        // sixteen.
        QTest::newRow("exponent large") << 1e15 << "1E+15";
        // The exponent has at least two digits, hence E-05. One decimal place fewer, 0.0001, stays
        // plain.
        QTest::newRow("exponent small") << 0.00001 << "1E-05";
        QTest::newRow("small plain") << 0.0001 << "0.0001";
        QTest::newRow("three-digit exponent") << 1.5e100 << "1.5E+100";
        // The fifteenth digit is rounded up from 1.7976931348623157, so this text stands for
        // slightly more than the largest double.
        QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.79769313486232E+308";
    }
    void toText() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(NumberToText(value), expected);
        QCOMPARE(NumberToInvariantText(value), expected);
    }

    void toTextUsesLocaleDecimalSeparator() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(NumberToText(2.5), QString("2,5"));
        QCOMPARE(NumberToText(1234.5), QString("1234,5"));
        QCOMPARE(NumberToText(1.5e-7), QString("1,5E-07"));
        QCOMPARE(NumberToInvariantText(2.5), QString("2.5"));
        QCOMPARE(NumberToInvariantText(1.5e-7), QString("1.5E-07"));
    }

    // A price never reads in exponent form: as many decimals as it has, up to eight.
    void priceText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 10.0 << "10";
        QTest::newRow("no thousands separator") << 1234.5 << "1234.5";
        QTest::newRow("a coin") << 0.00001234 << "0.00001234";
        QTest::newRow("float noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("nine decimals round to eight") << 0.123456789 << "0.12345679";
        QTest::newRow("negative") << -0.0012 << "-0.0012";
        // Nothing is left within eight decimals, and the minus sign goes as well.
        QTest::newRow("rounds to nothing") << -0.000000001 << "0";
        // The exponent form does return at this size, as it does in NumberToText.
        QTest::newRow("beyond any price") << 1e15 << "1E+15";
    }
    void priceText() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PriceText(value), expected);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(PriceText(value), QString(expected).replace(u'.', u','));
    }

    void wholeNumberText() {
        QCOMPARE(WholeNumberText(1639), QString("1639"));
        QCOMPARE(WholeNumberText(-3), QString("-3"));
        QCOMPARE(WholeNumberText(0), QString("0"));
    }
};

PELLORY_TEST_APPLESS_MAIN(test_numbertext, TestNumberText)
#include "test_numbertext.moc"
