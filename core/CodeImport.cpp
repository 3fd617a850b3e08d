#include "CodeImport.h"

#include "core/Csv.h"
#include "core/Exchanges.h"
#include "core/WatchList.h"

#include <QSet>
#include <QTextStream>
#include <algorithm>

namespace {

// As much of a skipped line as the user is shown.
constexpr qsizetype ShownChars = 60;

// The replacement character stands for bytes that were not UTF-8: whatever the code was, it is not that.
bool allowedIn(QChar c) {
    return !(c.isSpace() || c == u',' || c == u'"' || c == u'\'' || c.category() == QChar::Other_Control ||
             c == QChar::ReplacementCharacter);
}

// True for a record with no fields as well.
bool isBlank(const QStringList& fields) {
    return std::all_of(fields.cbegin(), fields.cend(),
                       [](const QString& field) { return field.trimmed().isEmpty(); });
}

QString shown(const QString& text) {
    QString line = text.left(ShownChars);
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    return text.size() > ShownChars ? line + QChar(0x2026) : line;
}

} // namespace

QString ImportedCode(const QString& text) {
    QString code = text.trimmed();
    if (code.size() > 1 && code[0] == u'\'' &&
        (code[1] == u'=' || code[1] == u'+' || code[1] == u'-' || code[1] == u'@')) {
        code.remove(0, 1);
    }
    if (code.isEmpty() || code.size() > MaxCodeLength ||
        !std::all_of(code.cbegin(), code.cend(), allowedIn)) {
        return {};
    }
    const qsizetype dot = code.lastIndexOf(u'.');
    if (dot > 0) {
        const QStringView suffix = QStringView(code).mid(dot);
        for (const QStringView known : ExchangeSuffixes) {
            if (!known.isEmpty() && suffix.compare(known, Qt::CaseInsensitive) == 0) {
                return code.left(dot).toUpper() + known.toString();
            }
        }
    }
    return code.toUpper();
}

CodeImport ReadCodes(QIODevice& device, const WatchList& list, int room) {
    CodeImport result;
    QSet<QString> listed;
    listed.reserve(list.Count());
    for (int entry = 0; entry < list.Count(); ++entry) {
        listed.insert(list.Code(entry).toCaseFolded());
    }

    const auto skip = [&result](const CsvRecord& record, bool full) {
        if (result.skipped++ == 0) {
            result.firstSkippedLine = record.line;
            result.firstSkippedText = shown(record.text);
            result.listFull = full;
        }
    };
    QTextStream in(&device);
    in.setEncoding(QStringConverter::Utf8);
    // Long enough to tell a code from a line too long for one, and to show the line.
    CsvReader reader(in, std::max<qsizetype>(MaxCodeLength, ShownChars));
    CsvRecord record;
    bool first = true;
    while (reader.Next(record)) {
        if (isBlank(record.fields)) {
            continue;
        }
        const QString cell = record.fields.value(0);
        const bool header = first && cell.trimmed().compare(QStringLiteral("code"), Qt::CaseInsensitive) == 0;
        first = false;
        if (header) {
            continue;
        }
        const QString code = ImportedCode(cell);
        if (code.isEmpty()) {
            skip(record, false);
            continue;
        }
        const QString folded = code.toCaseFolded();
        if (listed.contains(folded)) {
            ++result.alreadyListed;
        } else if (result.codes.size() >= room) {
            skip(record, true);
        } else {
            listed.insert(folded);
            result.codes << code;
        }
    }
    return result;
}
