#include "QuoteCheck.h"

#include <QCoreApplication>
#include <QStringView>

namespace {

constexpr qsizetype ShownLength = 80;
constexpr qsizetype ReasonLength = 300;
// Symbol, last, date, time, change, open, high, low, volume: a shorter line leaves prices unfilled.
constexpr qsizetype QuoteFields = 9;

QStringView unquoted(QStringView field) {
    field = field.trimmed();
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"')) {
        field = field.mid(1, field.size() - 2);
    }
    return field.trimmed();
}

bool isDigit(QStringView text, qsizetype at) {
    return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
}

bool isBlank(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// ASCII blanks, a sign maybe, then a digit or a point and a digit.
bool startsWithNumber(QStringView field) {
    qsizetype at = 0;
    while (at < field.size() && isBlank(field[at])) {
        ++at;
    }
    if (at < field.size() && (field[at] == u'+' || field[at] == u'-')) {
        ++at;
    }
    return isDigit(field, at) || (at < field.size() && field[at] == u'.' && isDigit(field, at + 1));
}

} // namespace

std::optional<QString> WhyNotAQuote(const QString& symbol, const QString& reply) {
    // The reasons are worded only for a reply that is no quote: a good one needs none.
    const auto answered = [&] {
        const QString shown = FirstLineOf(reply);
        return shown.isEmpty()
                   ? QCoreApplication::translate("Refresh", "the quote service sent no text")
                   : QCoreApplication::translate("Refresh", "the quote service answered \"%1\"").arg(shown);
    };
    const QStringView text(reply);
    const qsizetype firstComma = text.indexOf(u',');
    if (firstComma < 0) {
        return answered();
    }
    if (unquoted(text.first(firstComma)).compare(symbol, Qt::CaseInsensitive) != 0) {
        return answered();
    }
    // No part of a number's start is a comma, so the price is read from the text after the code.
    if (!startsWithNumber(text.sliced(firstComma + 1))) {
        return QCoreApplication::translate("Refresh", "the quote service has no price for it: \"%1\"")
            .arg(FirstLineOf(reply));
    }
    if (text.count(u',') + 1 < QuoteFields) {
        return QCoreApplication::translate("Refresh", "the quote service sent an incomplete quote: \"%1\"")
            .arg(FirstLineOf(reply));
    }
    return std::nullopt;
}

QString FirstLineOf(const QString& reply) {
    QString line;
    for (const QChar c : reply) {
        if (c == u'\n' || c == u'\r') {
            if (!line.isEmpty()) {
                break;
            }
            continue;
        }
        if (c.isPrint()) {
            line += c;
        }
        if (line.size() == ShownLength) {
            break;
        }
    }
    return line.trimmed();
}

QString ReasonInErrorReply(const QByteArray& body) {
    QString text = QString::fromUtf8(body);
    if (text.endsWith(u'\n')) {
        text.chop(text.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
    }
    if (text.isEmpty() || text.startsWith(u'<')) {
        return {};
    }
    for (const QChar c : text) {
        if (!c.isPrint()) {
            return {};
        }
    }
    return text.left(ReasonLength);
}
