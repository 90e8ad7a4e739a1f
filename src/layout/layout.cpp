#include "layout/layout.h"

#include <algorithm>
#include <cmath>

#include "core/shapes.h"
#include "layout/values_ahead.h"

namespace quorbel {

namespace {

// Calls `visit(placed)` for every node of `tree` in list order, placed as the world places it;
// `placed.Parent` is the list index of its directory. Keeps only the open directories, so that
// a walk that does not store the nodes costs memory by the depth of the tree alone.
// With `ahead` not empty, each node's values are read there (list order) instead.
template <typename Visit>
void WalkLayout(const TreeModel& tree, const Placement& placement, Visit visit,
                const std::vector<NodeValues>* ahead = nullptr) {
  if (ahead != nullptr && ahead->size() != tree.NodeCount()) ahead = nullptr;
  // A directory whose children are being placed: itself, and the index (#3) of the next
  // child, counting down to 1.
  struct Open {
    PlacedNode dir;
    std::int32_t index;
    std::int32_t next;
    ChildSizes children;
  };
  std::vector<Open> open;
  std::int32_t index = 0;
  for (const TNode* node = tree.FirstNode; node != nullptr; node = NextNode(node), ++index) {
    while (!open.empty() && open.back().next == 0) open.pop_back();
    PlacedNode p{node, 0, 0, 0, 0, 0, 0, 0, 0, -1};
    const NodeSizes sizes = open.empty() ? RootSizes(*node) : open.back().children.Next(*node);
    if (!open.empty()) {
      Open& parent = open.back();
      const PlacedNode& dir = parent.dir;
      const std::int32_t i = parent.next--;
      p.Level = dir.Level + 1;
      p.Parent = parent.index;
      p.X = dir.X + dir.ConeX;
      if (ahead != nullptr) {
        const NodeValues& v = (*ahead)[static_cast<std::size_t>(index)];
        p.LocalY = v.LocalY;
        p.LocalZ = v.LocalZ;
      } else {
        p.LocalY = placement.ChildY(dir.Level, dir.Node->ChildCount, i, sizes);
        p.LocalZ = placement.ChildZ(dir.Level, dir.Node->ChildCount, i, sizes);
      }
      p.Y = dir.Y + p.LocalY;
      p.Z = dir.Z + p.LocalZ;
    }
    // A scale that reads no sizes the placement keeps by level.
    p.Scale = ahead != nullptr ? (*ahead)[static_cast<std::size_t>(index)].Scale
                               : placement.Scale(p.Level, sizes);
    if (node->Kind == kDirectory && node->ChildCount > 0) {
      p.ConeX = ahead != nullptr ? (*ahead)[static_cast<std::size_t>(index)].ConeX
                                 : placement.ConeX(p.Level, node->ChildCount, sizes);
      open.push_back({p, index, node->ChildCount, ChildSizes(*node, sizes)});
    }
    visit(p);
  }
}

}  // namespace

double ShareOf(const TNode& node, const TNode* parent) {
  if (parent == nullptr) return 1;
  if (parent->Info.Size > 0) {
    // A total is the saturating sum of its children, so no child exceeds it; a tree built by
    // hand might, and a share stays a share.
    return std::min(1.0,
                    static_cast<double>(node.Info.Size) / static_cast<double>(parent->Info.Size));
  }
  return 1.0 / parent->ChildCount;
}

NodeSizes RootSizes(const TNode& root) {
  NodeSizes sizes;
  sizes.Bytes = root.Info.Size;
  sizes.File = root.Kind == kDirectory ? 0 : 1;
  return sizes;
}

NodeSizes ChildSizes::Next(const TNode& child) {
  NodeSizes sizes;
  sizes.Bytes = child.Info.Size;
  sizes.Share = ShareOf(child, dir_);
  const std::int64_t total = dir_->Info.Size;
  if (total > 0) {
    sizes.Before = std::min(1.0, static_cast<double>(bytes_before_) / static_cast<double>(total));
    const std::int64_t size = std::max<std::int64_t>(child.Info.Size, 0);
    bytes_before_ = size > INT64_MAX - bytes_before_ ? INT64_MAX : bytes_before_ + size;
  } else {
    sizes.Before = static_cast<double>(taken_) / dir_->ChildCount;
  }
  ++taken_;
  sizes.RootShare = dir_root_share_ * sizes.Share;
  sizes.File = child.Kind == kDirectory ? 0 : 1;
  return sizes;
}

Placement::Placement(const FormulaSet& formulas) : formulas_(formulas), kept_(4 * kKept) {}

double Placement::Value(int k, std::int32_t level, std::int32_t n, std::int32_t i,
                        const NodeSizes& sizes) const {
  if (ReadsSizes(k)) return EvalExpr(formulas_, k, level, n, i, sizes, &memo_);
  // A whole tree has few levels, child counts and indices: most nodes find their value kept.
  const auto mixed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(level)) << 42) ^
                     (static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)) << 21) ^
                     static_cast<std::uint32_t>(i);
  const std::size_t slot = static_cast<std::size_t>(k) * kKept +
                           static_cast<std::size_t>((mixed * 0x9E3779B97F4A7C15ull) >> 52);
  Kept& kept = kept_[slot];
  if (kept.level == level && kept.n == n && kept.i == i) return kept.value;
  const double value = EvalExpr(formulas_, k, level, n, i, sizes, &memo_);
  kept = {level, n, i, value};
  return value;
}

std::vector<PlacedNode> LayOutTree(const TreeModel& tree, const Placement& placement) {
  const std::vector<NodeValues> ahead = ValuesAhead(tree, placement);
  std::vector<PlacedNode> placed;
  placed.reserve(tree.NodeCount());
  WalkLayout(tree, placement, [&placed](const PlacedNode& p) { placed.push_back(p); }, &ahead);
  return placed;
}

Viewpoint FramingView(const TreeModel& tree, const Placement& placement, double field_of_view,
                      const double (&towards)[3], double min_share,
                      const std::vector<NodeValues>* ahead) {
  double from[3] = {towards[0], towards[1], towards[2]};
  const double min_bytes =
      tree.FirstNode != nullptr
          ? min_share * static_cast<double>(std::max<std::int64_t>(tree.FirstNode->Info.Size, 0))
          : 0;
  const double length = std::hypot(from[0], from[1], from[2]);
  for (double& f : from) f /= length;
  // The default view (down -Z, +Y up) turned about Y, then tilted about the turned X.
  const double yaw = std::atan2(from[0], from[2]);
  const double pitch = -std::asin(from[1]);
  const double up[3] = {std::sin(pitch) * std::sin(yaw), std::cos(pitch),
                        std::sin(pitch) * std::cos(yaw)};
  const double right[3] = {std::cos(yaw), 0, -std::sin(yaw)};
  // The camera stands at a0 * up + b0 * right + t * from, a0 and b0 the middle of the
  // shapes' spans across the view. A shape at a, b and c (along from) with reach r is inside
  // the cone of vision (the narrower, vertical field taken both ways) when
  // t >= c + r + (|a - a0| + r) / slope, and likewise for b. As |x| = max(x, -x), t is the
  // largest of four maxima that one pass gathers, whatever a0 and b0 turn out to be.
  const double slope = std::tan(field_of_view / 2);
  double a_low = 0, a_high = 0, b_low = 0, b_high = 0;
  double over_a = 0, under_a = 0, over_b = 0, under_b = 0;
  bool first = true;
  WalkLayout(tree, placement, [&](const PlacedNode& p) {
    if (p.Level > 0 && min_bytes > 0 && static_cast<double>(p.Node->Info.Size) < min_bytes) return;
    const double at[3] = {p.X, p.Y, p.Z};
    const double a = at[0] * up[0] + at[1] * up[1] + at[2] * up[2];
    const double b = at[0] * right[0] + at[1] * right[1] + at[2] * right[2];
    const double r = std::fabs(p.Scale) * shapes::kShapeReach;
    const double c = at[0] * from[0] + at[1] * from[1] + at[2] * from[2] + r + r / slope;
    if (first) {
      a_low = a_high = a;
      b_low = b_high = b;
      over_a = c + a / slope;
      under_a = c - a / slope;
      over_b = c + b / slope;
      under_b = c - b / slope;
      first = false;
      return;
    }
    a_low = std::min(a_low, a);
    a_high = std::max(a_high, a);
    b_low = std::min(b_low, b);
    b_high = std::max(b_high, b);
    over_a = std::max(over_a, c + a / slope);
    under_a = std::max(under_a, c - a / slope);
    over_b = std::max(over_b, c + b / slope);
    under_b = std::max(under_b, c - b / slope);
  }, ahead);
  const double a0 = (a_low + a_high) / 2;
  const double b0 = (b_low + b_high) / 2;
  const double t = std::max(std::max(over_a - a0 / slope, under_a + a0 / slope),
                            std::max(over_b - b0 / slope, under_b + b0 / slope));
  Viewpoint view;
  for (int k = 0; k < 3; ++k) view.Position[k] = a0 * up[k] + b0 * right[k] + t * from[k];
  // The same turn as the quaternion q = q_y * q_x, as an axis and an angle.
  const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
  const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
  const double w = cy * cp, x = cy * sp, y = sy * cp, z = -sy * sp;
  const double s = std::sqrt(x * x + y * y + z * z);
  view.Angle = 2 * std::atan2(s, w);
  view.Axis[0] = x / s;
  view.Axis[1] = y / s;
  view.Axis[2] = z / s;
  return view;
}

double LeafShare(std::int64_t size, std::int64_t max_size, bool log) {
  if (max_size <= 0) return 0;
  const double size_bytes = static_cast<double>(std::max<std::int64_t>(size, 0));
  const double max_bytes = static_cast<double>(max_size);
  return log ? std::log1p(size_bytes) / std::log1p(max_bytes) : size_bytes / max_bytes;
}

double LeafChannel(double c0, double c1, std::int64_t size, std::int64_t max_size, bool log) {
  if (log) return (c0 + (c1 - c0) * LeafShare(size, max_size, true)) / 256;
  // The steps and their order are the world's: the same doubles, to the last bit.
  double t = c0;
  if (max_size != 0) {
    t = (c1 - c0) / static_cast<double>(max_size);
    t = t * static_cast<double>(size);
    t = t + c0;
  }
  return t / 256;
}

}  // namespace quorbel
