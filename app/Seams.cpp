#include "Seams.h"

#include "common/ProgramFacts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::None:
        break;
    }
    // None, and a value outside the enumeration, end here without an icon.
    return QMessageBox::NoIcon;
}

} // namespace

ShowMessage MessageBoxSeam(QWidget* owner) {
    return [owner = QPointer<QWidget>(owner)](const QString& text, MessageIcon icon) {
        QMessageBox box(boxIcon(icon), QString::fromUtf8(Program::Title),
                        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok,
                        owner);
        // Messages can carry error texts and file names; plain text keeps anything in them that
        // looks like markup from being rendered.
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    };
}

OpenUrl BrowserSeam() {
    return [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
}

ChooseFile FileDialogSeam(QWidget* owner) {
    return [owner = QPointer<QWidget>(owner)](FileDialogKind kind, const QString& caption) {
        QFileDialog dialog(owner, caption);
        dialog.setWindowModality(Qt::ApplicationModal);
        const QString csv = QCoreApplication::translate("Seams", "CSV files (*.csv)");
        const QString all = QCoreApplication::translate("Seams", "All files (*)");
        if (kind == FileDialogKind::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setDefaultSuffix(QStringLiteral("csv"));
            dialog.setNameFilters({csv, all});
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilters(
                {QCoreApplication::translate("Seams", "CSV and text files (*.csv *.txt)"), csv, all});
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return QString();
        }
        return dialog.selectedFiles().constFirst();
    };
}
