#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// Comma-separated values as RFC 4180 has them: records end in CRLF, a field holding a comma, a quote or a
// line break is quoted, a quote inside a quoted field is doubled.

// Writes one record and its CRLF.
void WriteCsvRecord(QTextStream& out, const QStringList& fields);

// A text that a spreadsheet would run as a formula (it begins with =, +, - or @) gets a leading apostrophe,
// which spreadsheets take as "this is text" and do not show.
QString FormulaSafe(const QString& text);

// One record as read.
struct CsvRecord {
    QStringList fields; // unquoted; each cut a character past the reader's field limit
    QString text;       // the record as it stands in the file, cut likewise, for telling the user
    int line = 0;       // the line it begins on, from 1
};

// Reads records one at a time from any text: RFC 4180 files, what spreadsheets write, or plain lines. Lines
// may end in CRLF, LF or CR; a byte-order mark at the start is dropped; a quote inside an unquoted field is
// taken as it stands, and text after a closing quote is kept. Only fieldLimit + 1 characters of a field are
// kept, so a line of any length costs bounded memory and the caller still sees that the field was too long;
// the fields after the first MaxFields of a record are dropped for the same reason.
class CsvReader {
public:
    static constexpr qsizetype MaxFields = 256;

    CsvReader(QTextStream& in, qsizetype fieldLimit);

    // False at the end of the text.
    bool Next(CsvRecord& record);

private:
    QChar take();
    bool atEnd();

    QTextStream& in_;
    qsizetype fieldLimit_;
    QString buffer_;
    qsizetype pos_ = 0;
    int line_ = 1;
    bool started_ = false;
};
