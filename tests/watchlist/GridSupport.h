#pragma once

#include "watchlist/GridControl.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <functional>

// What the grid's tests share: an operation on a grid as a column of a table of cases, a picture of one
// colour, and a file's bytes read and written whole.

using GridOperation = std::function<void(GridControl&)>;
Q_DECLARE_METATYPE(GridOperation)

inline QPixmap square(const QColor& colour, int side = 8) {
    QPixmap picture(side, side);
    picture.fill(colour);
    return picture;
}

inline QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
