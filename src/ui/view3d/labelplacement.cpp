#include "ui/view3d/labelplacement.h"

#include <algorithm>
#include <utility>

namespace quorbel {

namespace {

// Between a shape's edge and its label.
constexpr qreal kGap = 3;
// Lines a name that must show may move up or down to find room.
constexpr int kForcedSteps = 12;

}  // namespace

LabelPlacement::LabelPlacement(QRectF area, std::vector<QRectF> reserved)
    : area_(area), reserved_(std::move(reserved)) {}

bool LabelPlacement::Free(const QRectF& rect) const {
  if (!area_.contains(rect)) return false;
  const auto covers = [&rect](const QRectF& other) { return other.intersects(rect); };
  return std::none_of(reserved_.begin(), reserved_.end(), covers) &&
         std::none_of(placed_.begin(), placed_.end(), covers);
}

QRectF LabelPlacement::Place(QPointF at, float radius, QSizeF size, bool forced) {
  const qreal r = radius;
  const qreal w = size.width();
  const qreal h = size.height();
  // Beside the shape first, where a name is read as its shape's; then half a line up or down
  // beside it, then above and below.
  const QRectF sides[] = {
      {at.x() + r + kGap, at.y() - h / 2, w, h},     {at.x() - r - kGap - w, at.y() - h / 2, w, h},
      {at.x() + r + kGap, at.y() - h, w, h},         {at.x() + r + kGap, at.y(), w, h},
      {at.x() - r - kGap - w, at.y() - h, w, h},     {at.x() - r - kGap - w, at.y(), w, h},
      {at.x() - w / 2, at.y() - r - kGap - h, w, h}, {at.x() - w / 2, at.y() + r + kGap, w, h},
  };
  for (const QRectF& side : sides) {
    if (Free(side)) {
      placed_.push_back(side);
      return side;
    }
  }
  if (!forced) return {};
  // A name that must show moves a line at a time away from its shape, up and down on either
  // side, before it may cover another.
  for (int step = 1; step <= kForcedSteps; ++step) {
    for (const QRectF& side : {sides[0], sides[1]}) {
      for (const int sign : {-1, 1}) {
        const QRectF moved = side.translated(0, sign * step * h);
        if (Free(moved)) {
          placed_.push_back(moved);
          return moved;
        }
      }
    }
  }
  QRectF kept = sides[0];
  kept.moveLeft(std::clamp(kept.left(), area_.left(), std::max(area_.left(), area_.right() - w)));
  kept.moveTop(std::clamp(kept.top(), area_.top(), std::max(area_.top(), area_.bottom() - h)));
  placed_.push_back(kept);
  return kept;
}

}  // namespace quorbel
