#include "AboutText.h"

#include "common/NumberText.h"
#include "common/ProgramFacts.h"

#include <QCoreApplication>

QString AboutText() {
    const QString paragraphBreak = QStringLiteral("\r\n\r\n");
    return QCoreApplication::translate(
               "AboutText",
               "Copyright Tavrune Software. Pellory is free software under the MIT licence: anyone "
               "may use, copy, change and pass it on under the terms of the licence that comes with "
               "it.") +
           paragraphBreak +
           QCoreApplication::translate("AboutText", "This product includes Qt (https://www.qt.io/), libcurl "
                                                    "(https://curl.se/libcurl/) and cpp-httplib "
                                                    "(https://github.com/yhirose/cpp-httplib).") +
           paragraphBreak +
           QCoreApplication::translate("AboutText", "Product Version %1.%2.%3")
               .arg(WholeNumberText(Program::VersionMajor), WholeNumberText(Program::VersionMinor),
                    WholeNumberText(Program::VersionPatch));
}
