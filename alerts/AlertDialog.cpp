#include "AlertDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The item data role under which each list row carries its alert's id.
constexpr int IdRole = Qt::UserRole;

QLineEdit* field(QWidget* parent, const char* name, const QString& label) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(label);
    return edit;
}

QString listed(const Alert& alert) {
    const QString condition = ConditionText(alert);
    const QString said = condition.left(1).toUpper() + condition.mid(1);
    if (!alert.lastFired.isValid()) {
        return said;
    }
    return AlertDialog::tr("%1 (fired %2%3)")
        .arg(said, QLocale().toString(alert.lastFired.toLocalTime(), QLocale::ShortFormat),
             alert.armed ? AlertDialog::tr(", armed again") : QString());
}

// A number in the user's locale or with a decimal point; none for anything else.
std::optional<double> numberIn(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok) {
        value = QLocale::c().toDouble(trimmed, &ok);
    }
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

AlertDialog::AlertDialog(const QString& code, const QList<Alert>& alerts, QWidget* parent)
    : QDialog(parent), code_(code) {
    setObjectName(QStringLiteral("frmAlert"));
    setWindowTitle(tr("Alert for %1").arg(code));

    // The tab order follows the order in which the widgets are made: the fields, the list, Remove,
    // then the buttons.
    txtAbove = field(this, "txtAbove", tr("Price at or above"));
    txtBelow = field(this, "txtBelow", tr("Price at or below"));
    txtMove = field(this, "txtMove", tr("Move beyond ± per cent"));
    auto* form = new QFormLayout;
    form->addRow(tr("Price at or &above:"), txtAbove);
    form->addRow(tr("Price at or &below:"), txtBelow);
    form->addRow(tr("&Move beyond ± %:"), txtMove);

    // The code is the user's text: shown as its characters, an "&" in it marking no shortcut.
    auto* listLabel =
        new QLabel(tr("Alerts &set for %1:").arg(QString(code).replace(u'&', QStringLiteral("&&"))), this);
    listLabel->setTextFormat(Qt::PlainText);
    lstAlerts = new QListWidget(this);
    lstAlerts->setObjectName(QStringLiteral("lstAlerts"));
    lstAlerts->setAccessibleName(tr("Alerts set for %1").arg(code));
    listLabel->setBuddy(lstAlerts);
    for (const Alert& alert : alerts) {
        auto* item = new QListWidgetItem(listed(alert), lstAlerts);
        item->setData(IdRole, alert.id);
    }
    cmdRemove = new QPushButton(tr("&Remove"), this);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdRemove->setAccessibleName(tr("Remove the chosen alert"));
    // Without this, Enter in a number field could press Remove instead of OK.
    cmdRemove->setAutoDefault(false);
    connect(cmdRemove, &QPushButton::clicked, this, &AlertDialog::cmdRemove_Click);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    // It repeats what was typed.
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    // Stays hidden, taking no room in the layout, until refuse shows it.
    lblMessage->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AlertDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AlertDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(listLabel);
    layout->addWidget(lstAlerts);
    layout->addWidget(cmdRemove, 0, Qt::AlignLeft);
    layout->addWidget(lblMessage);
    layout->addWidget(buttons);
    txtAbove->setFocus();
}

void AlertDialog::cmdRemove_Click() {
    QListWidgetItem* chosen = lstAlerts->currentItem();
    if (!chosen) {
        return;
    }
    removed_ << chosen->data(IdRole).toULongLong();
    delete chosen;
}

// Shows why OK was refused and selects the field's text, so that typing replaces it. The dialog
// stays open because accept returns without calling QDialog::accept.
void AlertDialog::refuse(QLineEdit* field, const QString& message) {
    lblMessage->setText(message);
    lblMessage->setAccessibleName(message);
    lblMessage->show();
    if (field) {
        field->setFocus();
        field->selectAll();
    }
}

void AlertDialog::accept() {
    struct Wanted {
        QLineEdit* field;
        AlertKind kind;
        QString name;
    };
    const Wanted wanted[] = {{txtAbove, AlertKind::Above, tr("The price at or above")},
                             {txtBelow, AlertKind::Below, tr("The price at or below")},
                             {txtMove, AlertKind::Move, tr("The move")}};
    QList<Alert> added;
    for (const Wanted& one : wanted) {
        if (one.field->text().trimmed().isEmpty()) {
            continue;
        }
        const std::optional<double> value = numberIn(one.field->text());
        if (!value) {
            return refuse(one.field, tr("%1 is not a number: \"%2\".").arg(one.name, one.field->text()));
        }
        if (*value < 0) {
            return refuse(one.field, tr("%1 cannot be below 0.").arg(one.name));
        }
        Alert alert;
        alert.code = code_;
        alert.kind = one.kind;
        alert.value = *value;
        added << alert;
    }
    if (added.isEmpty() && removed_.isEmpty()) {
        return refuse(txtAbove, tr("Nothing is set: enter a price or a move, or press Cancel."));
    }
    added_ = added;
    QDialog::accept();
}
