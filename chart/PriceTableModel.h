#pragma once

#include "chart/ChartFigures.h"
#include "core/ChartData.h"

#include <QAbstractTableModel>

// The bars the chart draws as rows to read: Time, Open, High, Low, Close, Volume, in time order, figures
// written as the chart writes them and empty where the bar has none.
class PriceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TimeColumn, OpenColumn, HighColumn, LowColumn, CloseColumn, VolumeColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void SetChart(const ChartBars& chart, const ChartFigures& figures);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString text(const ChartBar& bar, int column) const;

    ChartBars chart_;
    ChartFigures figures_;
};
