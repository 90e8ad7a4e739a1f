// A row's share of its directory as a bar behind its percentage, so that the list shows at a
// glance where the space goes.
#ifndef QUORBEL_UI_VIEW3D_SHAREBARDELEGATE_H_
#define QUORBEL_UI_VIEW3D_SHAREBARDELEGATE_H_

#include <QStyledItemDelegate>

namespace quorbel {

class ShareBarDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_SHAREBARDELEGATE_H_
