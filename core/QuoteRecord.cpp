#include "QuoteRecord.h"

#include "common/NumberText.h"
#include "core/QuoteProtocol.h"

#include <QList>
#include <QRegularExpression>
#include <QStringView>

namespace {

QStringView unquoted(QStringView field) {
    field = field.trimmed();
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"')) {
        field = field.mid(1, field.size() - 2).trimmed();
    }
    return field;
}

bool notGiven(QStringView field) {
    const QStringView text = unquoted(field);
    return text.isEmpty() || text.compare(u"N/A", Qt::CaseInsensitive) == 0;
}

} // namespace

QDateTime QuoteLineTradeTime(QStringView date, QStringView time) {
    static const QRegularExpression datePattern(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    static const QRegularExpression timePattern(QStringLiteral(R"(^(\d{1,2}):(\d{2})([ap]m)$)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const auto d = datePattern.match(unquoted(date));
    const auto t = timePattern.match(unquoted(time));
    if (!d.hasMatch() || !t.hasMatch()) {
        return {};
    }
    const int hour12 = t.capturedView(1).toInt();
    if (hour12 < 1 || hour12 > 12) {
        return {};
    }
    const bool pm = t.capturedView(3).compare(u"pm", Qt::CaseInsensitive) == 0;
    const int hour = hour12 % 12 + (pm ? 12 : 0);
    const QDate day(d.capturedView(3).toInt(), d.capturedView(1).toInt(), d.capturedView(2).toInt());
    const QTime clock(hour, t.capturedView(2).toInt());
    if (!day.isValid() || !clock.isValid()) {
        return {};
    }
    return QDateTime(day, clock, Qt::UTC);
}

QuoteRecord ParseQuoteReply(const QString& reply) {
    using namespace QuoteProtocol;
    QuoteRecord record;
    // Cutting the empty text gives no fields at all.
    const QList<QStringView> fields = reply.isEmpty() ? QList<QStringView>() : QStringView(reply).split(u',');
    const struct {
        qsizetype field;
        double QuoteRecord::*number;
        QuoteRecord::Field flag;
    } order[] = {
        {HighField, &QuoteRecord::High, QuoteRecord::HighField},
        {LowField, &QuoteRecord::Low, QuoteRecord::LowField},
        {OpenField, &QuoteRecord::Open, QuoteRecord::OpenField},
        {VolumeField, &QuoteRecord::Volume, QuoteRecord::VolumeField},
        {LastField, &QuoteRecord::Last, QuoteRecord::LastField},
        {ChangeField, &QuoteRecord::Change, QuoteRecord::ChangeField},
    };
    for (const auto& step : order) {
        if (step.field >= fields.size()) {
            return record;
        }
        record.*step.number = NumberFromText(fields[step.field]);
        if (notGiven(fields[step.field])) {
            record.Missing |= step.flag;
        }
    }
    record.Symbol = fields[CodeField].toString();
    record.LastTrade = QuoteLineTradeTime(fields[DateField], fields[TimeField]);
    return record;
}
