#pragma once

#include "core/CodeSearch.h"

#include <QObject>
#include <QString>

class QComboBox;
class QCompleter;
class QLineEdit;
class QModelIndex;
class QStandardItemModel;
class QTimer;

// Suggestions under the code box as the user types a company's name or part of a code. Once the user has
// typed at least ShortestText characters and paused for PauseMs, the search's answer for that text opens
// under the box, as wide as its longest line and at most as wide as the window. Up and Down move through the
// entries that can be taken, writing each one's code into the box; Enter or a click takes one: its code
// stays in the box and its exchange is selected. Esc closes the list and puts back the text as typed; Enter
// with no entry chosen closes it and presses the box's button as before. Only what the user types starts a
// search; an answer for any text but the one in the box is dropped.
class CodeSuggestions : public QObject {
    Q_OBJECT
public:
    static constexpr int PauseMs = 250;
    static constexpr int ShortestText = 2;

    CodeSuggestions(QLineEdit& codeBox, QComboBox& exchangeBox, CodeSearchCall search, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Edited(const QString& text);
    void Ask();
    void Show(const QString& asked, const CodeSearchAnswer& answer);
    void Take(const QModelIndex& entry);
    // Highlights the next entry that can be taken, one way or the other; past the last, none, and the text as
    // typed comes back.
    void Move(int step);
    void PutBackTyped();
    void Close();

    QLineEdit& codeBox_;
    QComboBox& exchangeBox_;
    CodeSearchCall search_;
    QStandardItemModel* entries_;
    QCompleter* completer_;
    QTimer* pause_;
    QString typed_; // the box's text as the user last typed it
    QString asked_; // the text whose answer is awaited or shown; empty when none is wanted
};
