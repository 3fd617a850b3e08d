#include "Seams.h"

#include "common/ProgramFacts.h"

#include <QDesktopServices>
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
    return QMessageBox::NoIcon;
}

} // namespace

ShowMessage MessageBoxSeam(QWidget* owner) {
    return [owner = QPointer<QWidget>(owner)](const QString& text, MessageIcon icon) {
        QMessageBox box(boxIcon(icon), QString::fromUtf8(Program::Title),
                        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QMessageBox::Ok,
                        owner);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    };
}

OpenUrl BrowserSeam() {
    return [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
}
