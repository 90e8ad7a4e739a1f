// What the 3D view shows of a tree: every node where the world file puts it, and where each
// shown node stands at a moment, collapsed and turned as its SceneState says. Holds no Qt
// Quick objects, so that the picture's numbers can be tested and measured alone; the renderer's
// instance tables and the picking read their numbers from here.
//
// A million nodes must fit, so every fact about a node is one entry of a flat array indexed by
// the node's place in list order (pre-order); names and sizes stay in the tree's own storage.
// The tree is its own hierarchy of bounding volumes: each node keeps a sphere and a box around
// its whole subtree, which let a frame or a ray skip what it cannot meet.
#ifndef QUORBEL_UI_VIEW3D_CONESCENE_H_
#define QUORBEL_UI_VIEW3D_CONESCENE_H_

#include <QString>
#include <QVector3D>
#include <QVector4D>
#include <cstdint>
#include <memory>
#include <vector>

#include "calc/calc.h"
#include "core/types.h"
#include "layout/layout.h"
#include "ui/view3d/scenestate.h"

namespace quorbel {

class ConeScene {
 public:
  /// What the colours and the turning take from the window's settings.
  struct Style {
    bool ColorLeaf = false;
    bool LogColor = false;  // files coloured along the logarithm of their size
    bool ByKind = false;    // without ColorLeaf, files coloured by the family of their name
    double Red0 = 255, Green0 = 255, Blue0 = 255;
    double Red1 = 0, Green1 = 0, Blue1 = 0;
    double RotateSpeed = 1;  // radians per second
    /// Decimals of the world's numbers: the view puts every shape where the world's rounded
    /// numbers put it. Below 0, where the formulas put it, unrounded.
    int TextDecimals = -1;
  };

  /// Shows `tree` laid out by `formulas`, all expanded and at rest, or with `keep_state` and
  /// a tree of as many nodes as the last, collapsed and turned as the last. Throws
  /// PlatformError when a formula overflows, keeping the last tree.
  void SetTree(std::shared_ptr<const TreeModel> tree, const FormulaSet& formulas,
               const Style& style, bool keep_state = false);
  /// Lays the same tree out again, keeping what is collapsed and how far each subtree has
  /// turned. Throws PlatformError when a formula overflows, keeping the last layout.
  void LayOut(const FormulaSet& formulas);
  /// New colours and speed at once; new decimals at the next layout.
  void SetStyle(const Style& style) { style_ = style; }

  /// Which directories are collapsed and which subtrees turn, over the tree's shape.
  const SceneState& State() const { return state_; }

  std::int32_t Count() const { return state_.Count(); }
  const TreeModel* Tree() const { return tree_.get(); }
  /// The tree's own node `i`: its name, size, kind and number of children.
  const TNode* Node(std::int32_t i) const { return state_.Node(i); }
  /// The directory of `i`; -1 for the root.
  std::int32_t Parent(std::int32_t i) const { return state_.Parent(i); }
  /// How deep `i` stands: 0 for the root.
  std::int32_t Level(std::int32_t i) const { return state_.Level(i); }
  bool IsDirectory(std::int32_t i) const { return state_.IsDirectory(i); }
  /// A directory with children: the only kind that collapses or turns, as in the world.
  bool Expandable(std::int32_t i) const { return state_.Expandable(i); }
  /// One past the last node of the subtree of `i`, in list order.
  std::int32_t SubtreeEnd(std::int32_t i) const { return state_.SubtreeEnd(i); }

  bool Collapsed(std::int32_t i) const { return state_.Collapsed(i); }
  void ToggleCollapsed(std::int32_t i) { state_.ToggleCollapsed(i); }
  /// Whether a collapsed directory above `i` hides it.
  bool Hidden(std::int32_t i) const { return state_.Hidden(i); }
  /// Expands every directory above `i`.
  void Reveal(std::int32_t i) { state_.Reveal(i); }

  bool Turning(std::int32_t i) const { return state_.Turning(i); }
  /// Starts or stops the subtree of `i` turning at `now` (seconds on any steady clock).
  void ToggleTurning(std::int32_t i, double now);
  bool AnyTurning() const { return state_.AnyTurning(); }
  /// Turns every running subtree on to `now`.
  void Advance(double now);
  /// Radians that the subtree of directory `i` has turned about its axis.
  double Angle(std::int32_t i) const { return state_.Angle(i); }

  /// Where node `i` stands now, every turning subtree turned.
  QVector3D Position(std::int32_t i) const { return Sphere(i).toVector3D(); }
  /// The radius of a sphere around the shape of node `i`.
  float Radius(std::int32_t i) const { return Sphere(i).w(); }
  /// Both: the centre and radius of a sphere around the shape of node `i` where it stands now.
  const QVector4D& Sphere(std::int32_t i) const { return (turned_ ? position_ : rest_)[Index(i)]; }
  /// Radians that the shape of node `i` has turned about X with the subtrees above it.
  float ShapeAngle(std::int32_t i) const { return turned_ ? shape_angle_[Index(i)] : 0.0f; }
  /// The scale of node `i`'s shape, as the world's Transform has it.
  float Scale(std::int32_t i) const { return scale_[Index(i)]; }
  /// Node `i`'s share of its directory's bytes (as ShareOf), 1 for the root.
  float Share(std::int32_t i) const { return share_[Index(i)]; }
  /// The colour of node `i`'s shape, 0 to 1.
  QVector3D Color(std::int32_t i) const;

  /// A sphere around every shape of the subtree of `i` where it stands now, collapsed or not;
  /// for a file, or a directory without children, the node's own sphere.
  QVector3D BoundCenter(std::int32_t i) const { return bound_[Index(i)].toVector3D(); }
  float BoundRadius(std::int32_t i) const { return bound_[Index(i)].w(); }
  /// The box along the axes around every shape of the subtree of `i` where it stands now.
  struct Box {
    QVector3D lo, hi;
  };
  const Box& BoundBox(std::int32_t i) const { return box_[Index(i)]; }

  /// The position and radius of every shown node.
  std::vector<QVector4D> ShownSpheres() const;
  /// Spheres that hold every shown node, fewer than ShownSpheres: the bounding sphere of each
  /// largest subtree whose bound is no wider than `radius`, each other shown node's own.
  /// With `min_share` above 0, only what holds the bytes counts: a node whose subtree holds
  /// less than that share of the root's bytes is left out (the root never is), so that a fan
  /// of tiny entries cannot push the largest ones into a corner of the frame.
  std::vector<QVector4D> ShownOutline(float radius, double min_share = 0) const;

  /// The formulas (bit k for FormulaName[k]) of the last layout that gave numbers beyond the
  /// range of a float, which the scene holds its places in, and how many nodes that left out:
  /// each stands, unseen, where its directory does.
  unsigned BeyondFloatRange() const { return beyond_float_range_; }
  std::int32_t LeftOut() const { return left_out_; }

  /// The first node after `after` (round to the root again) whose name holds `text`, ignoring
  /// case. Without `after` (-1), the search starts at the root and a name equal to `text`
  /// wins over one that merely holds it. -1 when none.
  std::int32_t Find(const QString& text, std::int32_t after) const;

  /// The head-up line of node `i`: its name and its size with `unit`.
  QString HeadUpText(std::int32_t i, const QString& unit) const;

 private:
  static std::size_t Index(std::int32_t i) { return static_cast<std::size_t>(i); }
  // Takes the nodes' places and scales from a layout.
  void TakeLayout(const std::vector<PlacedNode>& placed);
  // Brings positions, shape angles and bounding spheres up to date with the layout and the
  // angles: everywhere, or with `turned_only` only in the subtrees that turn and above them.
  void Place(bool turned_only = false);
  // Recomputes the bounding sphere of `i` from its own sphere and its children's.
  void Bound(std::int32_t i);

  std::shared_ptr<const TreeModel> tree_;
  Style style_;
  SceneState state_;
  std::vector<float> scale_;
  std::vector<float> share_;
  // Every node's sphere where the layout puts it; while anything has turned, where it stands
  // now and how far its shape has turned, else nothing.
  std::vector<QVector4D> rest_;
  bool turned_ = false;
  std::vector<QVector4D> position_;
  std::vector<float> shape_angle_;
  std::vector<QVector4D> bound_;  // centre and radius
  std::vector<Box> box_;
  unsigned beyond_float_range_ = 0;
  std::int32_t left_out_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_CONESCENE_H_
