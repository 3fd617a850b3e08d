#include "ListExport.h"

#include "common/Errors.h"
#include "core/Columns.h"
#include "core/Csv.h"
#include "core/ListSort.h"
#include "core/WatchList.h"

#include <QLocale>
#include <QSaveFile>
#include <QTextStream>
#include <cmath>
#include <optional>

namespace {

QString numberText(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) {
        return {};
    }
    return QString::number(*value, 'f', QLocale::FloatingPointShortest);
}

// A figure cell: its number, or its text kept as text where a number was expected.
QString figureText(const QVariant& cell) {
    if (!cell.isValid()) {
        return {};
    }
    if (cell.typeId() == QMetaType::Double) {
        return numberText(cell.toDouble());
    }
    return FormulaSafe(cell.toString());
}

QString moveText(const QVariant& cell) {
    if (const auto move = MoveValue(cell)) {
        return numberText(move);
    }
    return cell.isValid() ? FormulaSafe(cell.toString()) : QString();
}

QString reasonOf(const QIODevice& device) {
    return device.errorString().isEmpty() ? QStringLiteral("the file could not be written in full")
                                          : device.errorString();
}

} // namespace

QByteArray ListCsv(const WatchList& list) {
    QString text;
    QTextStream out(&text);
    WriteCsvRecord(out,
                   {QStringLiteral("code"), QStringLiteral("last"), QStringLiteral("change"),
                    QStringLiteral("% move"), QStringLiteral("open"), QStringLiteral("high"),
                    QStringLiteral("low"), QStringLiteral("close"), QStringLiteral("volume"),
                    QStringLiteral("time of last trade"), QStringLiteral("stale"), QStringLiteral("reason")});
    const bool hasFigures = list.Columns() == ColumnCount;
    for (int entry = 0; entry < list.Count(); ++entry) {
        QStringList fields{FormulaSafe(list.Code(entry))};
        for (const int column : {LastColumn, ChangeColumn, MoveColumn, OpenColumn, HighColumn, LowColumn,
                                 CloseColumn, VolumeColumn}) {
            const QVariant cell = hasFigures ? list.Value(entry, column) : QVariant();
            fields << (column == MoveColumn ? moveText(cell) : figureText(cell));
        }
        const EntryQuote quote = list.Quote(entry);
        fields << (quote.lastTrade.isValid() ? quote.lastTrade.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                             : QString())
               << (quote.stale ? QStringLiteral("yes") : QStringLiteral("no"))
               << (quote.stale ? FormulaSafe(quote.staleReason) : QString());
        WriteCsvRecord(out, fields);
    }
    out.flush();
    return text.toUtf8();
}

void ExportListFile(const QString& fileName, const WatchList& list) {
    const QByteArray bytes = ListCsv(list);
    QSaveFile file(fileName);
    try {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            throw FileError(reasonOf(file).toStdString());
        }
        for (qint64 done = 0; done < bytes.size();) {
            const qint64 step = file.write(bytes.constData() + done, bytes.size() - done);
            if (step <= 0) {
                throw FileError(reasonOf(file).toStdString());
            }
            done += step;
        }
        if (!file.commit()) {
            throw FileError(reasonOf(file).toStdString());
        }
    } catch (const FileError& error) {
        throw FileError(fileName.toStdString() + ": " + error.what());
    }
}
