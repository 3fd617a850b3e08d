#pragma once

#include <QStyledItemDelegate>

// Paints a cell as usual, then its picture where the cell's picture alignment code puts it.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
