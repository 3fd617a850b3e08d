#pragma once

#include "alerts/Alert.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Alert for <code>": sets any of a price at or above, a price at or below and a move beyond ±x %, and lists
// the code's alerts with a way to remove them. OK is refused, with a message in the dialog, while a field
// holds no number or a negative one, or while nothing is set or removed; the dialog then stays open and the
// caller gets nothing. Numbers are read in the user's locale, and with a decimal point in any.
class AlertDialog : public QDialog {
    Q_OBJECT
public:
    AlertDialog(const QString& code, const QList<Alert>& alerts, QWidget* parent = nullptr);

    // Once accepted: the alerts to make (armed, never fired) and the ids of those to remove.
    QList<Alert> Added() const { return added_; }
    QList<quint64> Removed() const { return removed_; }

public slots:
    void accept() override;

private:
    void cmdRemove_Click();
    void refuse(QLineEdit* field, const QString& message);

    QString code_;
    QLineEdit* txtAbove;
    QLineEdit* txtBelow;
    QLineEdit* txtMove;
    QListWidget* lstAlerts;
    QPushButton* cmdRemove;
    QLabel* lblMessage;
    QList<Alert> added_;
    QList<quint64> removed_;
};
