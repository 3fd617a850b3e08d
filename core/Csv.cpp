#include "Csv.h"

#include <QTextStream>

namespace {

constexpr qsizetype ChunkChars = 64 * 1024;

bool needsQuotes(const QString& field) {
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            return true;
        }
    }
    return false;
}

} // namespace

void WriteCsvRecord(QTextStream& out, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out << u',';
        }
        const QString& field = fields[i];
        if (needsQuotes(field)) {
            out << u'"' << QString(field).replace(u'"', QStringLiteral("\"\"")) << u'"';
        } else {
            out << field;
        }
    }
    out << "\r\n";
}

QString FormulaSafe(const QString& text) {
    if (!text.isEmpty() && (text[0] == u'=' || text[0] == u'+' || text[0] == u'-' || text[0] == u'@')) {
        return u'\'' + text;
    }
    return text;
}

CsvReader::CsvReader(QTextStream& in, qsizetype fieldLimit) : in_(in), fieldLimit_(fieldLimit) {}

bool CsvReader::atEnd() {
    if (pos_ < buffer_.size()) {
        return false;
    }
    buffer_ = in_.read(ChunkChars);
    pos_ = 0;
    if (!started_) {
        started_ = true;
        if (buffer_.startsWith(QChar(0xFEFF))) {
            pos_ = 1;
        }
    }
    return pos_ >= buffer_.size();
}

QChar CsvReader::take() {
    return buffer_[pos_++];
}

bool CsvReader::Next(CsvRecord& record) {
    record.fields.clear();
    record.text.clear();
    record.line = line_;
    if (atEnd()) {
        return false;
    }

    QString field;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // the field began with a quote
    const auto keep = [this](QString& into, QChar c) {
        if (into.size() <= fieldLimit_) {
            into.append(c);
        }
    };
    const auto endField = [&] {
        if (record.fields.size() < CsvReader::MaxFields) {
            record.fields.append(field);
        }
        field.clear();
        wasQuoted = false;
    };
    while (!atEnd()) {
        const QChar c = take();
        if (quoted) {
            keep(record.text, c);
            if (c == u'"') {
                // A doubled quote stands for one; a single one closes the quotes.
                if (!atEnd() && buffer_[pos_] == u'"') {
                    keep(record.text, take());
                    keep(field, c);
                } else {
                    quoted = false;
                }
                continue;
            }
            if (c == u'\n' || (c == u'\r' && (atEnd() || buffer_[pos_] != u'\n'))) {
                ++line_;
            }
            keep(field, c);
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && !atEnd() && buffer_[pos_] == u'\n') {
                take();
            }
            ++line_;
            endField();
            return true;
        }
        keep(record.text, c);
        if (c == u',') {
            endField();
        } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
        } else {
            keep(field, c);
        }
    }
    endField();
    return true;
}
