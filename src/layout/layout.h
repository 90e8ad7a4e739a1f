// Where every node of a tree stands: the one computation behind the world file and any view
// of the tree, so that the two cannot drift apart.
#ifndef QUORBEL_LAYOUT_LAYOUT_H_
#define QUORBEL_LAYOUT_LAYOUT_H_

#include <cstdint>
#include <vector>

#include "calc/calc.h"
#include "core/types.h"

namespace quorbel {

/// The four compiled formulas, called with the parameters that place a tree. Levels count
/// from 0 at the root; the children of a directory with n children have the indices (#3) n,
/// n - 1, ..., 1 in list order. The sizes (#4 to #8) are always those of the node whose value
/// it is: the node for its scale, the directory for its cone, the child for its place. The
/// costly steps of the formulas are kept for the calls after (FunctionMemo), so a placement
/// serves one thread at a time.
class Placement {
 public:
  /// `formulas` must outlive the placement, must have compiled when it is first called, and
  /// must not change after that.
  explicit Placement(const FormulaSet& formulas);

  /// The scale of a node at `level`.
  double Scale(std::int32_t level, const NodeSizes& node) const {
    return Value(0, level, 0, 0, node);
  }
  /// How far along X the children of a directory at `level` with `n` children stand.
  double ConeX(std::int32_t level, std::int32_t n, const NodeSizes& dir) const {
    return Value(1, level, n, 0, dir);
  }
  /// Where child `i` of a directory at `level` with `n` children stands across the cone.
  double ChildY(std::int32_t level, std::int32_t n, std::int32_t i, const NodeSizes& child) const {
    return Value(2, level, n, i, child);
  }
  double ChildZ(std::int32_t level, std::int32_t n, std::int32_t i, const NodeSizes& child) const {
    return Value(3, level, n, i, child);
  }

  /// Whether the scale, the cone's X, or a child's Y or Z reads the node's sizes: when not,
  /// it depends on the level (and the child count and index) alone, and may be shared by
  /// every node that has those.
  bool ScaleReadsSizes() const { return ReadsSizes(0); }
  bool ConeReadsSizes() const { return ReadsSizes(1); }
  bool ChildReadsSizes() const { return ReadsSizes(2) || ReadsSizes(3); }

  const FormulaSet& Formulas() const { return formulas_; }

 private:
  // A value of a formula that reads no sizes, kept by its #1 to #3.
  struct Kept {
    std::int32_t level = -1, n = 0, i = 0;  // level -1: empty
    double value = 0;
  };
  static constexpr std::size_t kKept = 4096;

  double Value(int k, std::int32_t level, std::int32_t n, std::int32_t i,
               const NodeSizes& sizes) const;
  // Asked of the formulas when first needed: a placement may be made before they compile.
  bool ReadsSizes(int k) const {
    if (!read_) {
      for (int f = 0; f < 4; ++f) reads_sizes_[f] = UsesNodeParameters(formulas_[f]);
      read_ = true;
    }
    return reads_sizes_[k];
  }

  const FormulaSet& formulas_;
  mutable bool read_ = false;
  mutable bool reads_sizes_[4] = {};
  // What the two caches keep changes no value.
  mutable FunctionMemo memo_;
  mutable std::vector<Kept> kept_;  // kKept a formula that reads no sizes, formula by formula
};

/// #4 of `node`: its share of `parent`'s size, 0 to 1, or the root's 1 when `parent` is
/// null. A directory whose total is 0 gives each of its children an equal share.
double ShareOf(const TNode& node, const TNode* parent);

/// The sizes (#4 to #8) of the root of a tree.
NodeSizes RootSizes(const TNode& root);

/// The sizes (#4 to #8) of the children of one directory, handed out in list order: each
/// child's slice of its directory starts where its elder siblings' end.
class ChildSizes {
 public:
  /// `dir`, whose own sizes are `dir_sizes`, must outlive this.
  ChildSizes(const TNode& dir, const NodeSizes& dir_sizes)
      : dir_(&dir), dir_root_share_(dir_sizes.RootShare) {}

  /// The sizes of `child`, the next child of the directory in list order.
  NodeSizes Next(const TNode& child);

 private:
  const TNode* dir_;
  double dir_root_share_;  // the directory's own #7
  std::int64_t bytes_before_ = 0;  // of the children handed out, saturating
  std::int32_t taken_ = 0;         // children handed out
};

/// What the formulas give one node: its scale, its cone's X (a directory with children; else
/// 0) and its place across its directory's cone (0 for the root), as Placement gives them.
/// ValuesAhead (values_ahead.h) works them out for a whole tree.
struct NodeValues {
  double Scale;
  double ConeX;
  double LocalY;
  double LocalZ;
};

/// One node of a laid-out tree.
struct PlacedNode {
  const TNode* Node;
  double X, Y, Z;  // the node's origin in the world, everything expanded and at rest
  double Scale;    // of its shape
  double ConeX;    // a directory with children: how far along X they stand; else 0
  double LocalY;   // where it stands across its directory's cone; 0 for the root
  double LocalZ;
  std::int32_t Level;   // 0 for the root
  std::int32_t Parent;  // index of its directory in the layout; -1 for the root
};

/// The first view's direction of a world: from behind the root, above and to the side, so
/// that the cones open away from the viewer.
inline constexpr double kBehindTheRoot[3] = {-0.8, 0.45, 0.6};

/// A viewpoint (VRML's position, and orientation as an axis and an angle) from which every
/// node's shape of `tree` shows within the vertical field of view `field_of_view` (radians),
/// taken both ways, seen from behind the root, above and to the side; as close as that
/// allows. One pass over the tree that keeps only the open directories. Throws PlatformError
/// when a formula overflows.
struct Viewpoint {
  double Position[3];
  double Axis[3];
  double Angle;
};
///
/// `from` is the direction to look from (by default behind the root, above and to the side);
/// with `min_share` above 0, a node whose subtree holds less than that share of the root's
/// bytes need not show.
///
/// With `ahead` (ValuesAhead's values of this tree by these formulas, when not empty) the
/// values are read there rather than evaluated.
Viewpoint FramingView(const TreeModel& tree, const Placement& placement, double field_of_view,
                      const double (&from)[3] = kBehindTheRoot, double min_share = 0,
                      const std::vector<NodeValues>* ahead = nullptr);

/// Where a file of `size` stands between the start colour (0) and the end colour (1) when the
/// largest file has `max_size`: in proportion to the size, or with `log` to log(1 + size), so
/// that small files spread out too. 0 for every file when no file has a size above 0.
double LeafShare(std::int64_t size, std::int64_t max_size, bool log);

/// One channel (0 to 1) of a file's colour, from the start channel `c0` at size 0 to the end
/// channel `c1` at the largest size `max_size`, both 0 to 255, along LeafShare. When no file
/// has a size above 0 there is nothing to spread over, and every file takes the start colour.
double LeafChannel(double c0, double c1, std::int64_t size, std::int64_t max_size,
                   bool log = false);

/// Every node of `tree`, from the root in list order, placed by `placement` as the world
/// places it. Throws PlatformError when a formula overflows. A big tree whose formulas read
/// the nodes' sizes has its values worked out ahead on several processors (ValuesAhead).
std::vector<PlacedNode> LayOutTree(const TreeModel& tree, const Placement& placement);

}  // namespace quorbel

#endif  // QUORBEL_LAYOUT_LAYOUT_H_
