// Where name labels go on the screen: the first come take their place, and a later label
// that would cover one already placed tries the other sides of its shape, then gives up.
#ifndef QUORBEL_UI_VIEW3D_LABELPLACEMENT_H_
#define QUORBEL_UI_VIEW3D_LABELPLACEMENT_H_

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace quorbel {

class LabelPlacement {
 public:
  /// Labels go inside `area`, and never over `reserved` (a legend, a head-up line).
  explicit LabelPlacement(QRectF area, std::vector<QRectF> reserved = {});

  /// Places a label of `size` beside a shape shown at `at` with a radius of `radius` pixels:
  /// right of it, else left, half a line higher or lower on either side, above or below,
  /// wherever it covers no label placed before.
  /// Returns the label's rectangle, or an empty one when no side is free. With `forced`, the
  /// first side is taken whatever it covers (kept inside the area), for a label that must show.
  QRectF Place(QPointF at, float radius, QSizeF size, bool forced = false);

  const std::vector<QRectF>& Placed() const { return placed_; }

 private:
  bool Free(const QRectF& rect) const;

  QRectF area_;
  std::vector<QRectF> reserved_;
  std::vector<QRectF> placed_;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_LABELPLACEMENT_H_
