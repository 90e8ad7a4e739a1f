/*
 * Paints a cell as a horizontal bar filled in proportion to the row's share, with the cell's text
 * on top.
 */
#include "ui/view3d/sharebardelegate.h"

#include <QPainter>
#include <algorithm>

#include "ui/view3d/treelistmodel.h"

namespace quorbel {

void ShareBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString text = item.text;
  // Cleared in the copy, or the style would draw the text beneath the bar as well.
  item.text.clear();
  // The row's background and selection first, then the bar, then the figure over it.
  item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
  // Clamped so that the fill stays inside the well: 0.25 fills 25 of 100 pixels, and a missing
  // value reads as 0.
  const double share = std::clamp(index.data(TreeListModel::kShareRole).toDouble(), 0.0, 1.0);
  const QRectF well = QRectF(option.rect).adjusted(3, 3, -3, -3);
  painter->save();
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(120, 150, 200, 60));
  painter->drawRect(well);
  painter->setBrush(QColor(245, 158, 41, 200));
  painter->drawRect(QRectF(well.left(), well.top(), well.width() * share, well.height()));
  painter->setPen(option.palette.color(QPalette::Text));
  painter->drawText(well.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
  painter->restore();
}

}  // namespace quorbel
