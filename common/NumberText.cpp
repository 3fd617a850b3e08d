#include "NumberText.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Other white space, a carriage return or a no-break space among them, ends the number.
bool isIgnored(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c) {
    // ASCII digits only, because readDigits narrows each one to a char.
    return c >= u'0' && c <= u'9';
}

// The characters of the text that matter, with the ignored ones taken out, as far as a number could reach.
class Reader {
public:
    explicit Reader(QStringView text) : text_(text) { skip(); }
    bool atEnd() const { return pos_ >= text_.size(); }
    // The null character at the end matches no sign, digit or point, so callers need no end test
    // of their own.
    QChar peek() const { return atEnd() ? QChar() : text_[pos_]; }
    void next() {
        ++pos_;
        skip();
    }

private:
    void skip() {
        while (!atEnd() && isIgnored(text_[pos_])) {
            ++pos_;
        }
    }
    QStringView text_;
    qsizetype pos_ = 0;
};

void readDigits(Reader& in, std::string& out) {
    while (isDigit(in.peek())) {
        out.push_back(char(in.peek().unicode()));
        in.next();
    }
}

} // namespace

double NumberFromText(QStringView text) {
    Reader in(text);
    std::string number;
    if (in.peek() == u'+' || in.peek() == u'-') {
        if (in.peek() == u'-') {
            number.push_back('-');
        }
        in.next();
    }
    const auto mantissaStart = number.size();
    readDigits(in, number);
    if (in.peek() == u'.') {
        in.next();
        std::string fraction;
        readDigits(in, fraction);
        if (!fraction.empty()) {
            number += "." + fraction;
        }
    }
    if (number.size() == mantissaStart) {
        return 0;
    }

    if (in.peek() == u'E' || in.peek() == u'e') {
        in.next();
        std::string exponent = "e";
        if (in.peek() == u'+' || in.peek() == u'-') {
            exponent.push_back(char(in.peek().unicode()));
            in.next();
        }
        const auto digitsStart = exponent.size();
        readDigits(in, exponent);
        if (exponent.size() > digitsStart) {
            number += exponent;
        }
    }

    double value = 0;
    // Out of range either way (1E+400, 1E-400) reads as no number.
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc()) {
        return 0;
    }
    return value == 0 ? 0.0 : value;
}

QString NumberToInvariantText(double value) {
    if (value == 0 || std::isnan(value)) {
        return QStringLiteral("0");
    }
    // to_chars ignores the C locale, which the application object sets from the environment.
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer).toUpper();
    // Two-digit exponent at least, no leading zeros beyond that: 1E+15, 1E-05, 1E+100.
    const auto e = text.indexOf(u'E');
    if (e >= 0) {
        QString digits = text.mid(e + 2);
        while (digits.size() > 2 && digits.startsWith(u'0')) {
            digits.remove(0, 1);
        }
        text = text.left(e + 2) + digits;
    }
    return text;
}

QString NumberToText(double value) {
    QString text = NumberToInvariantText(value);
    const QString separator = QLocale().decimalPoint();
    if (separator != QStringLiteral(".")) {
        text.replace(u'.', separator);
    }
    return text;
}

QString PriceText(double value) {
    constexpr double Largest = 1e15;
    // Below this bound the fixed form needs at most 25 characters (sign, 15 digits, point, 8
    // decimals), so the buffer always suffices.
    if (!std::isfinite(value) || std::fabs(value) >= Largest) {
        return NumberToText(value);
    }
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8).ptr;
    std::string text(buffer, end);
    // The point stops the trimming, so 10 goes from "10.00000000" to "10." and keeps its own zero.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    // A price that rounds to nothing is 0, not "-0".
    if (text == "-0") {
        text = "0";
    }
    QString shown = QString::fromStdString(text);
    const QString separator = QLocale().decimalPoint();
    if (separator != QStringLiteral(".")) {
        shown.replace(u'.', separator);
    }
    return shown;
}

QString WholeNumberText(std::int64_t value) {
    return QString::number(value);
}
