#include "NumberFormat.h"

#include "common/Errors.h"
#include "common/NumberText.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

NumberFormat::NumberFormat(const QString& format) {
    if (format.isEmpty()) {
        return;
    }
    static const QRegularExpression pattern(QStringLiteral("^([#,0]*0)(?:\\.(0*)(#*))?$"));
    const auto match = pattern.match(format);
    if (!match.hasMatch()) {
        throw ConversionError("unsupported number format: " + format.toStdString());
    }
    general_ = false;
    grouping_ = match.captured(1).contains(u',');
    minDecimals_ = int(match.capturedLength(2));
    maxDecimals_ = minDecimals_ + int(match.capturedLength(3));
}

QString NumberFormat::Apply(double value) const {
    if (general_) {
        return NumberToText(value);
    }
    QLocale locale;
    locale.setNumberOptions(grouping_ ? locale.numberOptions() & ~QLocale::OmitGroupSeparator
                                      : locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', maxDecimals_);
    // A small negative that rounds to nothing shows as zero, not as "-0.0".
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.digitValue() > 0; })) {
        text = locale.toString(0.0, 'f', maxDecimals_);
    }

    const QString point = locale.decimalPoint();
    const QString zero = locale.zeroDigit();
    if (!text.contains(point)) {
        return text; // not finite
    }
    for (int optional = maxDecimals_ - minDecimals_; optional > 0 && text.endsWith(zero); --optional) {
        text.chop(zero.size());
    }
    if (text.endsWith(point)) {
        text.chop(point.size());
    }
    return text;
}
