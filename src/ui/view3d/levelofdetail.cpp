#include "ui/view3d/levelofdetail.h"

#include <QQuaternion>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quorbel {

namespace {

// How far past the size of a mark a subtree must go to change how it is drawn.
constexpr float kMargin = 1.25f;

enum DrawnWhole : std::uint8_t { kNotYet = 0, kAsMark = 1, kNodeByNode = 2 };

// The depth of a pixel without a dot.
constexpr float kNoDepth = std::numeric_limits<float>::infinity();

}  // namespace

ViewVolume::ViewVolume(const OrbitCamera& camera, QSize view, float clip_near)
    : size_(view), eye_(camera.Position()), near_(clip_near) {
  const QQuaternion rotation = camera.Rotation();
  right_ = rotation.rotatedVector(QVector3D(1, 0, 0));
  up_ = rotation.rotatedVector(QVector3D(0, 1, 0));
  ahead_ = rotation.rotatedVector(QVector3D(0, 0, -1));
  tan_y_ = std::tan(qDegreesToRadians(camera.FieldOfView) / 2);
  const float aspect = view.height() > 0
                           ? static_cast<float>(view.width()) / static_cast<float>(view.height())
                           : 1.0f;
  tan_x_ = tan_y_ * aspect;
  sec_x_ = std::sqrt(1 + tan_x_ * tan_x_);
  sec_y_ = std::sqrt(1 + tan_y_ * tan_y_);
  focal_ = static_cast<float>(view.height()) / 2 / tan_y_;
}

ViewVolume::Sight ViewVolume::See(QVector3D center, float radius) const {
  const QVector3D v = center - eye_;
  const float x = QVector3D::dotProduct(v, right_);
  const float y = QVector3D::dotProduct(v, up_);
  const float depth = QVector3D::dotProduct(v, ahead_);
  // Wholly in front of the near plane, or wholly beyond one of the four sides.
  const bool inside = depth + radius > near_ && std::abs(x) - depth * tan_x_ <= radius * sec_x_ &&
                      std::abs(y) - depth * tan_y_ <= radius * sec_y_;
  const float room = depth * depth - radius * radius;
  const float pixels = depth > radius && room > 0 ? radius * focal_ / std::sqrt(room)
                                                  : std::numeric_limits<float>::infinity();
  const float half_width = static_cast<float>(size_.width()) / 2;
  const float half_height = static_cast<float>(size_.height()) / 2;
  const float ahead = std::max(depth, std::numeric_limits<float>::min());
  return {inside, pixels, depth, half_width * (1 + x / (ahead * tan_x_)),
          half_height * (1 - y / (ahead * tan_y_))};
}

void LevelOfDetail::Walk(const ConeScene& scene, const ViewVolume& view) {
  const std::int32_t n = scene.Count();
  items_.clear();
  lines_.clear();
  line_levels_.clear();
  open_.clear();
  marks_ = 0;
  if (drawn_whole_.size() != static_cast<std::size_t>(n)) {
    drawn_whole_.assign(static_cast<std::size_t>(n), kNotYet);
  }
  if (grid_size_ != view.Size()) {
    grid_size_ = view.Size();
    grid_.assign(static_cast<std::size_t>(std::max(0, grid_size_.width() * grid_size_.height())),
                 Dot{kNoDepth, {}});
  }
  for (std::int32_t i = 0; i < n;) {
    while (!open_.empty() && i >= open_.back().end) open_.pop_back();
    if (!open_.empty() && open_.back().lines) {
      lines_.push_back(i);
      const auto level = static_cast<std::size_t>(scene.Level(i));
      if (line_levels_.size() <= level) line_levels_.resize(level + 1, 0);
      ++line_levels_[level];
    }
    const std::int32_t end = scene.SubtreeEnd(i);
    if (end == i + 1 || scene.Collapsed(i)) {
      // A leaf of the shown tree: its own shape, however small, stands for itself.
      const ViewVolume::Sight own = view.See(scene.Position(i), scene.Radius(i));
      if (own.inside) Draw(i, own, false);
      i = end;
      continue;
    }
    const ViewVolume::Sight whole = view.See(scene.BoundCenter(i), scene.BoundRadius(i));
    if (!whole.inside) {
      i = end;
      continue;
    }
    std::uint8_t& drawn = drawn_whole_[static_cast<std::size_t>(i)];
    const float least = drawn == kNodeByNode ? kMarkPixels / kMargin
                        : drawn == kAsMark   ? kMarkPixels * kMargin
                                             : kMarkPixels;
    if (whole.pixels < least) {
      drawn = kAsMark;
      Draw(i, whole, true);
      i = end;
      continue;
    }
    drawn = kNodeByNode;
    const ViewVolume::Sight own = view.See(scene.Position(i), scene.Radius(i));
    if (own.inside) Draw(i, own, false);
    open_.push_back({end, whole.pixels >= kLinePixels});
    ++i;
  }
  // The dots, and the pixels cleared for the next walk.
  for (const std::int32_t cell : dotted_) {
    Dot& dot = grid_[static_cast<std::size_t>(cell)];
    items_.push_back(dot.item);
    marks_ += dot.item.mark ? 1 : 0;
    dot.depth = kNoDepth;
  }
  dotted_.clear();
  ChooseLines(scene);
}

void LevelOfDetail::Draw(std::int32_t i, const ViewVolume::Sight& sight, bool mark) {
  if (sight.pixels >= kDotPixels) {
    items_.push_back({i, sight.pixels, mark});
    marks_ += mark ? 1 : 0;
    return;
  }
  const int x = static_cast<int>(std::floor(sight.x));
  const int y = static_cast<int>(std::floor(sight.y));
  if (x < 0 || y < 0 || x >= grid_size_.width() || y >= grid_size_.height()) return;
  const std::int32_t cell = y * grid_size_.width() + x;
  Dot& dot = grid_[static_cast<std::size_t>(cell)];
  if (dot.depth == kNoDepth) dotted_.push_back(cell);
  if (sight.depth < dot.depth) dot = {sight.depth, {i, sight.pixels, mark}};
}

void LevelOfDetail::ChooseLines(const ConeScene& scene) {
  if (lines_.size() <= static_cast<std::size_t>(kLineBudget)) return;
  // The deepest level whose lines fit together with those above it, and how many of the next
  // level's lines still fit, first in list order.
  std::size_t deepest = 0;
  int taken = 0;
  while (deepest < line_levels_.size() && taken + line_levels_[deepest] <= kLineBudget) {
    taken += line_levels_[deepest++];
  }
  int more = kLineBudget - taken;
  std::erase_if(lines_, [&](std::int32_t i) {
    const auto level = static_cast<std::size_t>(scene.Level(i));
    if (level < deepest) return false;
    if (level > deepest || more == 0) return true;
    --more;
    return false;
  });
}

}  // namespace quorbel
