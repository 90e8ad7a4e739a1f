#include "ui/view3d/levelofdetail.h"

#include <QQuaternion>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quorbel {

namespace {

// What an entry of no bytes weighs in the middle of its tail, beside its share of the
// directory: enough that a tail of such entries still has a middle.
constexpr float kNoBytesWeight = 1e-6f;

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
  const auto positive = [](QVector3D v) {
    return QVector3D(std::abs(v.x()), std::abs(v.y()), std::abs(v.z()));
  };
  for (int k = 0; k < 4; ++k) abs_sides_[k] = positive(sides_[k]);
  abs_ahead_ = positive(ahead_);
}

ViewVolume::Overlap ViewVolume::Meets(const ConeScene::Box& box) const {
  const QVector3D center = (box.lo + box.hi) / 2 - eye_;
  const QVector3D half = (box.hi - box.lo) / 2;
  // How far the box reaches either way from its centre along a normal, `positive` its parts
  // made positive.
  const auto reach = [&half](QVector3D positive) { return QVector3D::dotProduct(positive, half); };
  const float depth = QVector3D::dotProduct(center, ahead_);
  const float depth_reach = reach(abs_ahead_);
  if (depth + depth_reach <= near_) return Overlap::kNone;
  bool whole = depth - depth_reach > near_;
  for (int k = 0; k < 4; ++k) {
    const float out = QVector3D::dotProduct(center, sides_[k]);
    const float side_reach = reach(abs_sides_[k]);
    if (out - side_reach > 0) return Overlap::kNone;
    whole = whole && out + side_reach <= 0;
  }
  return whole ? Overlap::kWhole : Overlap::kPart;
}

// Inlined into the walk, which calls it once a node: a call each would cost a tenth of a walk.
[[gnu::always_inline]] inline void LevelOfDetail::Draw(std::int32_t i,
                                                       const ViewVolume::Sight& sight, bool mark) {
  if (sight.pixels >= kDotPixels) {
    items_.push_back({i, sight.pixels, mark});
    sights_.push_back({sight.x, sight.y, sight.depth, sight.pixels});
    return;
  }
  // A dot whose middle is off the view is not drawn.
  if (!(sight.x >= 0 && sight.y >= 0)) return;
  const int x = static_cast<int>(sight.x);
  const int y = static_cast<int>(sight.y);
  if (x >= grid_size_.width() || y >= grid_size_.height()) return;
  const std::int32_t cell = y * grid_size_.width() + x;
  Dot& dot = dots_[static_cast<std::size_t>(cell)];
  if (dot.depth == kNoDepth) dotted_.push_back(cell);
  if (sight.depth < dot.depth) dot = {sight.depth, mark ? ~i : i};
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

[[gnu::always_inline]] inline bool LevelOfDetail::JoinsTail(const ConeScene& scene, std::int32_t i,
                                                            const ViewVolume::Sight& bound) {
  return bound.pixels < kTailPixels && scene.Share(i) < kTailShare;
}

bool LevelOfDetail::InTail(const ConeScene& scene, std::int32_t i, bool above) const {
  if (!last_view_ || i <= 0 || i >= scene.Count()) return false;
  const ViewVolume& view = *last_view_;
  for (std::int32_t a = i; a > 0; a = scene.Parent(a)) {
    const std::int32_t dir = scene.Parent(a);
    if (JoinsTail(scene, a, view.See(scene.BoundCenter(a), scene.BoundRadius(a))) &&
        GathersTail(dir, view.See(scene.BoundCenter(dir), scene.BoundRadius(dir)))) {
      return true;
    }
    if (!above) break;
  }
  return false;
}

void LevelOfDetail::DrawTail(const ConeScene& scene, const ViewVolume& view,
                             const GatheredTail& open) {
  if (open.count == 0) return;
  if (open.count == 1) {
    // One entry alone needs no mark of its own kind: its subtree's.
    const ViewVolume::Sight sight =
        view.See(scene.BoundCenter(open.first), scene.BoundRadius(open.first));
    if (sight.inside) Draw(open.first, sight, true);
    return;
  }
  const QVector3D center = open.weight > 0 ? open.weighted / open.weight : scene.Position(open.dir);
  // As much of the room of the directory's subtree as its bytes are of the directory's, but
  // no smaller than its largest entry, so that it is seen and pointed at as they were; and
  // never more than the entries' shapes together: floors that keep each entry pointable must
  // not make a thousand slivers one big ball.
  const float by_bytes =
      kTailFill * scene.BoundRadius(open.dir) * static_cast<float>(std::sqrt(open.share));
  const float radius = std::min(std::sqrt(open.area), std::max(by_bytes, open.largest));
  const ViewVolume::Sight sight = view.See(center, radius);
  if (!sight.inside) return;
  // A tail of a few pixels is a dot among dots, as the nodes it holds mostly would have
  // been: a mark of its first entry on its pixel, of which the nearest is drawn.
  if (sight.pixels < kTailDotPixels) {
    ViewVolume::Sight dot = sight;
    dot.pixels = 0;
    Draw(open.first, dot, true);
    return;
  }
  const double whole = static_cast<double>(scene.Node(open.dir)->Info.Size);
  tails_.push_back({open.dir, open.count, std::llround(std::min(open.share, 1.0) * whole),
                    QVector4D(center, radius)});
  items_.push_back({open.dir, std::max(sight.pixels, kDotPixels), true,
                    static_cast<std::int32_t>(tails_.size()) - 1});
  // A tail's mark is named and pointed at: it is always drawn.
  sights_.push_back({sight.x, sight.y, sight.depth, std::numeric_limits<float>::infinity()});
}

void LevelOfDetail::Walk(const ConeScene& scene, const ViewVolume& view) {
  const std::int32_t n = scene.Count();
  items_.clear();
  tails_.clear();
  last_view_ = view;
  lines_.clear();
  line_levels_.clear();
  line_cutoff_ = std::numeric_limits<std::int32_t>::max() - 1;
  lines_taken_ = 0;
  lines_next_ = 0;
  open_.clear();
  gathering_.clear();
  marks_ = 0;
  if (drawn_whole_.size() != static_cast<std::size_t>(n)) {
    drawn_whole_.assign(static_cast<std::size_t>(n), kNotYet);
  }
  if (grid_size_ != view.Size()) {
    grid_size_ = view.Size();
    const auto pixels =
        static_cast<std::size_t>(std::max(0, grid_size_.width() * grid_size_.height()));
    dots_.assign(pixels, Dot{kNoDepth, 0});
  }
  for (std::int32_t i = 0; i < n;) {
    while (!open_.empty() && i >= open_.back().end) {
      if (open_.back().tail >= 0) {
        DrawTail(scene, view, gathering_.back());
        gathering_.pop_back();
      }
      open_.pop_back();
    }
    const std::int32_t end = scene.SubtreeEnd(i);
    // An entry that holds a sliver of its directory (the innermost open one, whose entry it
    // is) and shows a few pixels joins its directory's tail. How large its subtree shows is
    // asked once, for the tail and the drawing both.
    ViewVolume::Sight bound{};
    const bool bound_seen = !open_.empty() && open_.back().tail >= 0;
    if (bound_seen) bound = view.See(scene.BoundCenter(i), scene.BoundRadius(i));
    if (bound_seen && JoinsTail(scene, i, bound)) {
      // Of the scene's per-node numbers only: the tree's own storage would cost a miss of the
      // cache an entry.
      GatheredTail& dir = gathering_.back();
      const float share = scene.Share(i);
      if (dir.count++ == 0) dir.first = i;
      dir.share += share;
      const float w = share + kNoBytesWeight;  // entries of no bytes count too
      dir.weighted += scene.Position(i) * w;
      dir.weight += w;
      dir.area += scene.Radius(i) * scene.Radius(i);
      dir.largest = std::max(dir.largest, scene.Radius(i));
      i = end;
      continue;
    }
    // Every directory above `i` is open, so `i` stands as deep as there are of them.
    if (!open_.empty() && open_.back().lines) Line(i, static_cast<std::int32_t>(open_.size()));
    if (end == i + 1 || scene.Collapsed(i)) {
      // A leaf of the shown tree: its own shape, however small, stands for itself.
      // A leaf's bound is its own sphere; a collapsed directory's is not.
      const ViewVolume::Sight own = bound_seen && end == i + 1 ? bound : view.See(scene.Sphere(i));
      if (own.inside) Draw(i, own, false);
      i = end;
      continue;
    }
    // The box says whether it is in view, tighter than the sphere for a subtree long along
    // its cone's axis; the sphere, how large it shows.
    // Within a box wholly in view every box is, and needs no test.
    bool within = !open_.empty() && open_.back().within;
    if (!within) {
      const ViewVolume::Overlap overlap = view.Meets(scene.BoundBox(i));
      if (overlap == ViewVolume::Overlap::kNone) {
        i = end;
        continue;
      }
      within = overlap == ViewVolume::Overlap::kWhole;
    }
    const ViewVolume::Sight whole =
        bound_seen ? bound : view.See(scene.BoundCenter(i), scene.BoundRadius(i));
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
    // Where no tail is gathered, each entry is drawn or dotted as itself, at no cost of
    // gathering. (A directory of no bytes shares it equally among its entries: past a
    // hundred, each is a sliver too.)
    std::int32_t tail = -1;
    if (GathersTail(i, whole)) {
      tail = static_cast<std::int32_t>(gathering_.size());
      GatheredTail gathered;
      gathered.dir = i;
      gathering_.push_back(gathered);
    }
    open_.push_back({end, whole.pixels >= kLinePixels, within, tail});
    ++i;
  }
  for (; !open_.empty(); open_.pop_back()) {
    if (open_.back().tail >= 0) {
      DrawTail(scene, view, gathering_.back());
      gathering_.pop_back();
    }
  }
  // Of shapes that stand on one another, the nearest.
  coincident_.Choose(sights_, kDotPixels, keep_);
  std::size_t kept = 0;
  for (std::size_t k = 0; k < items_.size(); ++k) {
    if (!keep_[k]) continue;
    marks_ += items_[k].mark ? 1 : 0;
    items_[kept++] = items_[k];
  }
  items_.resize(kept);
  sights_.clear();
  // The dots, and the pixels cleared for the next walk.
  for (const std::int32_t cell : dotted_) {
    Dot& dot = dots_[static_cast<std::size_t>(cell)];
    const bool mark = dot.node < 0;
    const std::int32_t i = mark ? ~dot.node : dot.node;
    const float pixels = mark ? view.See(scene.BoundCenter(i), scene.BoundRadius(i)).pixels
                              : view.See(scene.Sphere(i)).pixels;
    items_.push_back({i, pixels, mark});
    marks_ += mark ? 1 : 0;
    dot.depth = kNoDepth;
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
