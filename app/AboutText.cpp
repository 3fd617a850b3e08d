#include "AboutText.h"

#include "common/NumberText.h"

#include <QCoreApplication>

QString AboutText() {
    const QString paragraphBreak = QStringLiteral("\r\n\r\n");
    return QCoreApplication::translate(
               "AboutText", "This program is protected by copyright law and international treaties. "
                            "Copying it without permission may result in penalties.") +
           paragraphBreak +
           QCoreApplication::translate("AboutText",
                                       "This product includes software developed by vbAccelerator "
                                       "(http://www.vbaccelerator.com/).") +
           paragraphBreak +
           QCoreApplication::translate("AboutText", "Product Version %1.%2.%3")
               .arg(WholeNumberText(PELLORY_VERSION_MAJOR), WholeNumberText(PELLORY_VERSION_MINOR),
                    WholeNumberText(PELLORY_VERSION_PATCH));
}
