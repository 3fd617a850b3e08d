#pragma once

#include <QString>
#include <QStringList>

class QIODevice;
class WatchList;

// A code as the list keeps it: upper-cased, except that a suffix of the exchange table keeps the table's
// spelling (abc.as gives ABC.As). Empty when the text is no code: 1 to MaxCodeLength characters, none of
// them a blank, a comma, a quote (" or ') or a control character, nor text that was not UTF-8. The text is
// taken trimmed; a leading apostrophe that kept a spreadsheet from reading it as a formula is dropped.
constexpr int MaxCodeLength = 32;
QString ImportedCode(const QString& text);

// What reading a file of codes gave.
struct CodeImport {
    QStringList codes;        // to append, in the file's order
    int alreadyListed = 0;    // in the list already, or earlier in the file, regardless of case
    int skipped = 0;          // lines that hold no code, and codes past the list's room
    int firstSkippedLine = 0; // from 1; 0 when none was skipped
    QString firstSkippedText; // that line as it stands, cut short
    bool listFull = false;    // the first skipped line held a code that found no room
};

// Reads codes from a CSV or plain-text file: a code is the first cell of a line. A first line whose first
// cell is "code" (any case) is a header, and lines with nothing in them are passed over; neither counts.
// At most `room` codes are taken. Reading costs bounded memory whatever the lines' length.
CodeImport ReadCodes(QIODevice& device, const WatchList& list, int room);
