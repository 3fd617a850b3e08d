#include "Seams.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

ShowMessage MessageBoxSeam(QWidget* owner) {
    return [owner = QPointer<QWidget>(owner)](const QString& text, MessageIcon icon) {
        QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                        ApplicationTitle, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                        QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    };
}

OpenUrl BrowserSeam() {
    return [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
}
