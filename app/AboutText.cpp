#include "AboutText.h"

#include "common/NumberText.h"

QString AboutText() {
    const QString paragraphBreak = QStringLiteral("\r\n\r\n");
    return QStringLiteral("This program is protected by copyright law and international treaties. "
                          "Copying it without permission may result in penalties.") +
           paragraphBreak +
           QStringLiteral("This product includes software developed by vbAccelerator "
                          "(http://www.vbaccelerator.com/).") +
           paragraphBreak + QStringLiteral("Product Version ") + WholeNumberText(PELLORY_VERSION_MAJOR) +
           QStringLiteral(".") + WholeNumberText(PELLORY_VERSION_MINOR) + QStringLiteral(".") +
           WholeNumberText(PELLORY_VERSION_PATCH);
}
