#include "QuoteRecord.h"

#include "common/NumberText.h"
#include "core/QuoteProtocol.h"

#include <QStringTokenizer>
#include <QStringView>
#include <QVarLengthArray>
#include <optional>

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

// Reads from `at` a number of `fewest` to `most` ASCII digits followed by the `after` text, moving past both.
std::optional<int> numberAt(QStringView text, qsizetype& at, int fewest, int most, QStringView after) {
    int value = 0;
    int digits = 0;
    while (at < text.size() && digits < most && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at].unicode() - u'0');
        ++at;
        ++digits;
    }
    if (digits < fewest || text.sliced(at).left(after.size()).compare(after, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    at += after.size();
    return value;
}

} // namespace

QDateTime QuoteLineTradeTime(QStringView date, QStringView time) {
    // Read by hand: two patterns matched for every quote cost more than the rest of its reading.
    const QStringView dateText = unquoted(date);
    const QStringView timeText = unquoted(time);
    qsizetype at = 0;
    const std::optional<int> month = numberAt(dateText, at, 1, 2, u"/");
    const std::optional<int> day = month ? numberAt(dateText, at, 1, 2, u"/") : std::nullopt;
    const std::optional<int> year = day ? numberAt(dateText, at, 4, 4, u"") : std::nullopt;
    if (!year || at != dateText.size()) {
        return {};
    }
    at = 0;
    const std::optional<int> hour12 = numberAt(timeText, at, 1, 2, u":");
    const std::optional<int> minute = hour12 ? numberAt(timeText, at, 2, 2, u"") : std::nullopt;
    const QStringView half = timeText.sliced(at);
    const bool am = half.compare(u"am", Qt::CaseInsensitive) == 0;
    const bool pm = half.compare(u"pm", Qt::CaseInsensitive) == 0;
    if (!minute || (!am && !pm) || *hour12 < 1 || *hour12 > 12) {
        return {};
    }
    const QDate calendarDay(*year, *month, *day);
    const QTime clock(*hour12 % 12 + (pm ? 12 : 0), *minute);
    if (!calendarDay.isValid() || !clock.isValid()) {
        return {};
    }
    return QDateTime(calendarDay, clock, Qt::UTC);
}

QuoteRecord ParseQuoteReply(const QString& reply) {
    using namespace QuoteProtocol;
    QuoteRecord record;
    // Cutting the empty text gives no fields at all. A quote line's fields fit on the stack.
    QVarLengthArray<QStringView, 16> fields;
    if (!reply.isEmpty()) {
        for (const QStringView field : QStringView(reply).tokenize(u',')) {
            fields.append(field);
        }
    }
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
