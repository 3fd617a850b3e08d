#include "QuoteRecord.h"

#include "common/NumberText.h"

#include <QList>
#include <QStringView>

QuoteRecord ParseQuoteReply(const QString& reply) {
    QuoteRecord record;
    // Cutting the empty text gives no fields at all.
    const QList<QStringView> fields = reply.isEmpty() ? QList<QStringView>() : QStringView(reply).split(u',');
    const struct {
        qsizetype field;
        double QuoteRecord::*number;
    } order[] = {
        {6, &QuoteRecord::High},   {7, &QuoteRecord::Low},  {5, &QuoteRecord::Open},
        {8, &QuoteRecord::Volume}, {1, &QuoteRecord::Last}, {4, &QuoteRecord::Change},
    };
    for (const auto& step : order) {
        if (step.field >= fields.size())
            return record;
        record.*step.number = NumberFromText(fields[step.field]);
    }
    record.Symbol = fields[0].toString();
    return record;
}
