#include "CodeSuggestions.h"

#include "common/Logging.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// The completer writes an entry's code into the box; the list shows its line.
constexpr int CodeRole = Qt::UserRole;
constexpr int ExchangeRole = Qt::UserRole + 1;

} // namespace

CodeSuggestions::CodeSuggestions(QLineEdit& codeBox, QComboBox& exchangeBox, CodeSearchCall search,
                                 QObject* parent)
    : QObject(parent), codeBox_(codeBox), exchangeBox_(exchangeBox), search_(std::move(search)),
      entries_(new QStandardItemModel(this)), completer_(new QCompleter(entries_, this)),
      pause_(new QTimer(this)) {
    // The service has matched names already: "apple" still lists AAPL.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCompletionRole(CodeRole);
    completer_->setMaxVisibleItems(MostSuggestions);
    QAbstractItemView* list = completer_->popup();
    list->setObjectName(QStringLiteral("lstCodeSuggestions"));
    list->setAccessibleName(tr("Code suggestions"));
    // A window of its own, which would not take the box's font by itself.
    list->setFont(codeBox_.font());
    // Ahead of the completer's own filter, which would land on entries that cannot be taken.
    list->installEventFilter(this);
    codeBox_.setCompleter(completer_);
    codeBox_.setAccessibleDescription(tr("Type a company name or a code; suggestions appear below"));

    pause_->setSingleShot(true);
    // A coarse timer may fire a twentieth of the pause late, which the user would wait on.
    pause_->setTimerType(Qt::PreciseTimer);
    pause_->setInterval(PauseMs);
    connect(pause_, &QTimer::timeout, this, &CodeSuggestions::Ask);
    connect(&codeBox_, &QLineEdit::textEdited, this, &CodeSuggestions::Edited);
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this, &CodeSuggestions::Take);
}

void CodeSuggestions::Edited(const QString& text) {
    typed_ = text;
    // Whatever was shown or awaited belongs to an older text.
    Close();
    pause_->stop();
    if (text.trimmed().size() >= ShortestText) {
        pause_->start();
    }
}

void CodeSuggestions::Ask() {
    asked_ = typed_.trimmed();
    search_(asked_, this, [this, asked = asked_](const CodeSearchAnswer& answer) { Show(asked, answer); });
}

void CodeSuggestions::Show(const QString& asked, const CodeSearchAnswer& answer) {
    if (!answer.failure.isEmpty()) {
        qCInfo(lcNet).nospace().noquote() << "no suggestions for \"" << asked << "\": " << answer.failure;
    }
    // A newer text was typed, or the user has moved on.
    if (asked != asked_ || codeBox_.text().trimmed() != asked || !codeBox_.hasFocus()) {
        return;
    }
    asked_.clear();
    entries_->removeRows(0, entries_->rowCount());
    for (const CodeSuggestion& suggestion : answer.suggestions) {
        auto* entry = new QStandardItem(suggestion.line);
        entry->setData(suggestion.code, CodeRole);
        entry->setData(suggestion.exchange, ExchangeRole);
        entry->setEditable(false);
        entry->setEnabled(suggestion.takeable);
        entries_->appendRow(entry);
    }
    if (entries_->rowCount() == 0) {
        return;
    }
    QAbstractItemView* list = completer_->popup();
    const int widest = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    completer_->complete(QRect(0, 0, std::min(widest, codeBox_.window()->width()), codeBox_.height()));
    // Nothing is chosen until the user moves: Enter alone still presses the button.
    list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
}

void CodeSuggestions::Take(const QModelIndex& entry) {
    if (!(entry.flags() & Qt::ItemIsEnabled)) {
        return;
    }
    codeBox_.setText(entry.data(CodeRole).toString());
    exchangeBox_.setCurrentIndex(entry.data(ExchangeRole).toInt());
}

void CodeSuggestions::Move(int step) {
    QAbstractItemView* list = completer_->popup();
    const QAbstractItemModel* shown = list->model();
    const QModelIndex current = list->currentIndex();
    int row = current.isValid() ? current.row() : (step > 0 ? -1 : shown->rowCount());
    for (row += step; row >= 0 && row < shown->rowCount(); row += step) {
        const QModelIndex next = shown->index(row, 0);
        if (next.flags() & Qt::ItemIsEnabled) {
            list->setCurrentIndex(next);
            return;
        }
    }
    list->selectionModel()->clear();
    PutBackTyped();
}

void CodeSuggestions::PutBackTyped() {
    if (codeBox_.text() != typed_) {
        codeBox_.setText(typed_);
    }
}

void CodeSuggestions::Close() {
    asked_.clear();
    completer_->popup()->hide();
    entries_->removeRows(0, entries_->rowCount());
}

bool CodeSuggestions::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* list = completer_->popup();
    if (watched != list || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
        Move(1);
        return true;
    case Qt::Key_Up:
        Move(-1);
        return true;
    case Qt::Key_Escape:
        list->hide();
        PutBackTyped();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With an entry chosen the completer takes it; without, the box has the key as if no list were open.
        if (list->selectionModel()->selectedIndexes().isEmpty()) {
            list->hide();
        }
        return false;
    default:
        return false;
    }
}
