/*
 * Serves a chart's bars to Qt's item views as a flat, read-only table. SetChart replaces the
 * model's copy of the bars and the figure formatter together; views then come back through data,
 * which checks the index and leaves the wording of a cell to text.
 */
#include "PriceTableModel.h"

#include "chart/ChartReadout.h"

void PriceTableModel::SetChart(const ChartBars& chart, const ChartFigures& figures) {
    beginResetModel();
    // Both members change inside the reset, so a view never sees new bars with old figures, and
    // indexes it held are dropped.
    chart_ = chart;
    figures_ = figures;
    endResetModel();
}

int PriceTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(chart_.bars.size());
}

int PriceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString PriceTableModel::text(const ChartBar& bar, int column) const {
    const auto price = [this](const std::optional<double>& value) {
        return value ? figures_.Price(*value) : QString();
    };
    switch (column) {
    case TimeColumn:
        return TableTimeText(chart_, bar);
    case OpenColumn:
        return price(bar.open);
    case HighColumn:
        return price(bar.high);
    case LowColumn:
        return price(bar.low);
    case CloseColumn:
        return price(bar.close);
    case VolumeColumn:
        return bar.volume ? figures_.Volume(*bar.volume) : QString();
    default:
        return {};
    }
}

QVariant PriceTableModel::data(const QModelIndex& index, int role) const {
    // The cast turns a negative row into a huge one, so one comparison refuses both ends.
    if (!index.isValid() || std::size_t(index.row()) >= chart_.bars.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(chart_.bars[std::size_t(index.row())], index.column());
    case Qt::TextAlignmentRole:
        return index.column() == TimeColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                            : int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant PriceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const char* const Headers[ColumnCount] = {
        QT_TR_NOOP("Time"), QT_TR_NOOP("Open"),  QT_TR_NOOP("High"),
        QT_TR_NOOP("Low"),  QT_TR_NOOP("Close"), QT_TR_NOOP("Volume"),
    };
    // Translated on each call, since the table holds only the marked source texts.
    return section >= 0 && section < ColumnCount ? tr(Headers[section]) : QVariant();
}
