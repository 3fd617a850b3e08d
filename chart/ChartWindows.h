#pragma once

#include "chart/ChartService.h"

#include <QHash>
#include <QPointer>
#include <QString>

class ChartWindow;
class QWidget;

// The open chart windows of a list, one per code, each a window of its own that closes with the owner.
class ChartWindows {
public:
    ChartWindows(QWidget* owner, ChartService service);

    // Opens the code's chart window, or brings the open one to the front.
    ChartWindow* Open(const QString& code);
    // The code's open window; null when it has none.
    ChartWindow* Find(const QString& code) const;
    // The list refreshed: every open window asks again.
    void ListRefreshed();

private:
    QWidget* owner_;
    ChartService service_;
    QHash<QString, QPointer<ChartWindow>> windows_;
};
