#include "GridDelegate.h"

#include "watchlist/AlignmentCode.h"
#include "watchlist/GridModel.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    const auto picture = index.data(GridModel::PictureRole).value<QPixmap>();
    if (picture.isNull()) {
        return;
    }
    // A picture larger than its cell is shrunk to fit rather than spilling into the neighbours.
    const QSize natural = picture.deviceIndependentSize().toSize();
    const QSize shown = natural.scaled(natural.boundedTo(option.rect.size()), Qt::KeepAspectRatio);
    const auto code = index.data(GridModel::PictureAlignmentRole).toInt();
    const QRect target = QStyle::alignedRect(option.direction, PictureAlignment(code), shown, option.rect);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, picture);
    painter->restore();
}
