#pragma once

#include "core/ListFile.h"

#include <QString>
#include <limits>

// Values a list file must give back exactly, type and bits alike: shared by the tests of the file format and
// of the grid that saves it. Column 6 holds -0.0, whose sign only std::signbit sees.
inline ListRow RoundTripValues() {
    return {
        QVariant(),
        QStringLiteral("ABC.AX"),
        0.1 + 0.2,
        -1234567.891234567,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(),
        -0.0,
        QString::fromUtf8("tab\there, line\nbreak, \xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x88"),
        QString(5000, u'x'),
        std::numeric_limits<double>::infinity(),
    };
}
