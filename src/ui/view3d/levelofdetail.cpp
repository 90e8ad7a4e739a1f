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
  half_width_ = static_cast<float>(view.width()) / 2;
  half_height_ = static_cast<float>(view.height()) / 2;
  sides_[0] = right_ - ahead_ * tan_x_;
  sides_[1] = -right_ - ahead_ * tan_x_;
  sides_[2] = up_ - ahead_ * tan_y_;
  sides_[3] = -up_ - ahead_ * tan_y_;
}

bool ViewVolume::Meets(const ConeScene::Box& box) const {
  const QVector3D center = (box.lo + box.hi) / 2 - eye_;
  const QVector3D half = (box.hi - box.lo) / 2;
  // How far the box reaches along `n` either way from its centre.
  const auto reach = [&half](QVector3D n) {
    return std::abs(n.x()) * half.x() + std::abs(n.y()) * half.y() + std::abs(n.z()) * half.z();
  };
  if (QVector3D::dotProduct(center, ahead_) + reach(ahead_) <= near_) return false;
  for (const QVector3D& side : sides_) {
    if (QVector3D::dotProduct(center, side) - reach(side) > 0) return false;
  }
  return true;
}

inline void LevelOfDetail::Draw(std::int32_t i, const ViewVolume::Sight& sight, bool mark) {
  if (sight.pixels >= kDotPixels) {
    items_.push_back({i, sight.pixels, mark});
    marks_ += mark ? 1 : 0;
    return;
  }
  // A dot whose middle is off the view is not drawn.
  if (!(sight.x >= 0 && sight.y >= 0)) return;
  const int x = static_cast<int>(sight.x);
  const int y = static_cast<int>(sight.y);
  if (x >= grid_size_.width() || y >= grid_size_.height()) return;
  const std::int32_t cell = y * grid_size_.width() + x;
  float& depth = dot_depth_[static_cast<std::size_t>(cell)];
  if (depth == kNoDepth) dotted_.push_back(cell);
  if (sight.depth < depth) {
    depth = sight.depth;
    dot_[static_cast<std::size_t>(cell)] = {i, sight.pixels, mark};
  }
}

inline void LevelOfDetail::Line(std::int32_t i, std::int32_t level) {
  const auto at = static_cast<std::size_t>(level);
  if (line_levels_.size() <= at) line_levels_.resize(at + 1, 0);
  ++line_levels_[at];
  if (level <= line_cutoff_) {
    ++lines_taken_;
    // Too many lines: the deepest level taken goes to the next level's place.
    while (lines_taken_ > kLineBudget) {
      // No level deeper than those met holds lines.
      line_cutoff_ = std::min(line_cutoff_, static_cast<std::int32_t>(line_levels_.size()) - 1);
      lines_taken_ -= line_levels_[static_cast<std::size_t>(line_cutoff_)];
      lines_next_ = line_levels_[static_cast<std::size_t>(line_cutoff_)];
      --line_cutoff_;
    }
  } else if (level == line_cutoff_ + 1 && lines_next_ < kLineBudget - lines_taken_) {
    ++lines_next_;
  } else {
    return;
  }
  lines_.push_back(i);
}

void LevelOfDetail::Walk(const ConeScene& scene, const ViewVolume& view) {
  const std::int32_t n = scene.Count();
  items_.clear();
  lines_.clear();
  line_levels_.clear();
  line_cutoff_ = std::numeric_limits<std::int32_t>::max() - 1;
  lines_taken_ = 0;
  lines_next_ = 0;
  open_.clear();
  marks_ = 0;
  if (drawn_whole_.size() != static_cast<std::size_t>(n)) {
    drawn_whole_.assign(static_cast<std::size_t>(n), kNotYet);
  }
  if (grid_size_ != view.Size()) {
    grid_size_ = view.Size();
    const auto pixels =
        static_cast<std::size_t>(std::max(0, grid_size_.width() * grid_size_.height()));
    dot_depth_.assign(pixels, kNoDepth);
    dot_.assign(pixels, Item{});
  }
  for (std::int32_t i = 0; i < n;) {
    while (!open_.empty() && i >= open_.back().end) open_.pop_back();
    // Every directory above `i` is open, so `i` stands as deep as there are of them.
    if (!open_.empty() && open_.back().lines) Line(i, static_cast<std::int32_t>(open_.size()));
    const std::int32_t end = scene.SubtreeEnd(i);
    if (end == i + 1 || scene.Collapsed(i)) {
      // A leaf of the shown tree: its own shape, however small, stands for itself.
      const ViewVolume::Sight own = view.See(scene.Sphere(i));
      if (own.inside) Draw(i, own, false);
      i = end;
      continue;
    }
    // The box says whether it is in view, tighter than the sphere for a subtree long along
    // its cone's axis; the sphere, how large it shows.
    if (!view.Meets(scene.BoundBox(i))) {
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
    const ViewVolume::Sight own = view.See(scene.Sphere(i));
    if (own.inside) Draw(i, own, false);
    open_.push_back({end, whole.pixels >= kLinePixels});
    ++i;
  }
  // The dots, and the pixels cleared for the next walk.
  for (const std::int32_t cell : dotted_) {
    const Item& dot = dot_[static_cast<std::size_t>(cell)];
    items_.push_back(dot);
    marks_ += dot.mark ? 1 : 0;
    dot_depth_[static_cast<std::size_t>(cell)] = kNoDepth;
  }
  dotted_.clear();
  ChooseLines(scene);
}

void LevelOfDetail::ChooseLines(const ConeScene& scene) {
  if (line_cutoff_ >= static_cast<std::int32_t>(line_levels_.size())) return;
  // Every line of the levels taken, and those of the next level that were kept first, as
  // many as still fit.
  int next = kLineBudget - lines_taken_;
  std::erase_if(lines_, [&](std::int32_t i) {
    const std::int32_t level = scene.Level(i);
    if (level <= line_cutoff_) return false;
    if (level > line_cutoff_ + 1 || next == 0) return true;
    --next;
    return false;
  });
}

}  // namespace quorbel
