// What the 3D view shows of a tree: every node where the world file puts it, which
// directories are collapsed or turning, and where each shown node stands at a moment. Holds
// no Qt Quick objects, so that the picture's numbers can be tested and measured alone.
#ifndef QUORBEL_UI_VIEW3D_CONESCENE_H_
#define QUORBEL_UI_VIEW3D_CONESCENE_H_

#include <QByteArray>
#include <QString>
#include <QVector3D>
#include <QVector4D>
#include <cstdint>
#include <memory>
#include <vector>

#include "calc/calc.h"
#include "core/layout.h"
#include "core/types.h"

namespace quorbel {

class ConeScene {
 public:
  /// The colours of the world's shapes and lines, 0 to 1.
  static constexpr float kDirectoryColor[3] = {0.96f, 0.62f, 0.16f};
  static constexpr float kFileColor[3] = {0.0f, 0.0f, 1.0f};
  /// Radius of a directory's sphere and half the side of a file's box, at scale 1.
  static constexpr float kSphereRadius = 0.5f;
  static constexpr float kBoxHalfSide = 0.35f;

  /// What the colours and the turning take from the window's settings.
  struct Style {
    bool ColorLeaf = false;
    bool LogColor = false;  // files coloured along the logarithm of their size
    double Red0 = 255, Green0 = 255, Blue0 = 255;
    double Red1 = 0, Green1 = 0, Blue1 = 0;
    double RotateSpeed = 1;  // radians per second
  };

  /// Shows `tree` laid out by `formulas`, all expanded and at rest, or with `keep_state` and
  /// a tree of as many nodes as the last, collapsed and turned as the last. Throws
  /// PlatformError when a formula overflows, keeping the last tree.
  void SetTree(std::shared_ptr<const TreeModel> tree, const FormulaSet& formulas,
               const Style& style, bool keep_state = false);
  /// Lays the same tree out again, keeping what is collapsed and how far each subtree has
  /// turned. Throws PlatformError when a formula overflows, keeping the last layout.
  void LayOut(const FormulaSet& formulas);
  void SetStyle(const Style& style) { style_ = style; }

  std::int32_t Count() const { return static_cast<std::int32_t>(placed_.size()); }
  const TreeModel* Tree() const { return tree_.get(); }
  const PlacedNode& Placed(std::int32_t i) const { return placed_[Index(i)]; }
  /// The tree's node shown as `i`: its name, size and kind.
  const TNode* Node(std::int32_t i) const { return Placed(i).Node; }
  /// The directory of `i`, or -1 for the root.
  std::int32_t Parent(std::int32_t i) const { return Placed(i).Parent; }
  /// 0 for the root.
  std::int32_t Level(std::int32_t i) const { return Placed(i).Level; }
  bool IsDirectory(std::int32_t i) const { return Placed(i).Node->Kind == kDirectory; }
  /// A directory with children: the only kind that collapses or turns, as in the world.
  bool Expandable(std::int32_t i) const { return IsDirectory(i) && Placed(i).Node->ChildCount > 0; }
  /// One past the last node of the subtree of `i`, in list order.
  std::int32_t SubtreeEnd(std::int32_t i) const { return subtree_end_[Index(i)]; }

  bool Collapsed(std::int32_t i) const { return collapsed_[Index(i)] != 0; }
  void ToggleCollapsed(std::int32_t i);
  /// Whether a collapsed directory above `i` hides it.
  bool Hidden(std::int32_t i) const;
  /// Expands every directory above `i`.
  void Reveal(std::int32_t i);

  bool Turning(std::int32_t i) const { return turn_[Index(i)].running; }
  /// Starts or stops the subtree of `i` turning at `now` (seconds on any steady clock).
  void ToggleTurning(std::int32_t i, double now);
  bool AnyTurning() const { return turning_ > 0; }
  /// Turns every running subtree on to `now`.
  void Advance(double now);
  /// Radians that the subtree of directory `i` has turned about its axis.
  double Angle(std::int32_t i) const { return turn_[Index(i)].angle; }

  /// Where node `i` stands now, every turning subtree turned.
  QVector3D Position(std::int32_t i) const;
  /// The radius of a sphere around the shape of node `i`.
  float Radius(std::int32_t i) const;
  /// The colour of node `i`'s shape, 0 to 1.
  QVector3D Color(std::int32_t i) const;

  /// The nodes shown, for the renderer: one instance table entry (three rows of the shape's
  /// transform, the colour and a spare row, as QQuick3DInstancing takes them) per shown
  /// directory and per shown file, and two points per connection line.
  static constexpr int kEntryBytes = 80;
  struct Frame {
    QByteArray directories;
    int directory_count = 0;
    std::vector<QVector4D> directory_spheres;  // centre and radius of each directory
    QByteArray files;
    int file_count = 0;
    std::vector<QVector4D> file_spheres;
    QByteArray lines;  // three floats per point
    int line_points = 0;
    QVector3D min, max;  // bounds of the line points
  };
  void Fill(Frame& frame) const;

  /// The shown node nearest the origin of the ray `origin` + t `direction` (t > 0, a unit
  /// direction) whose sphere it meets, or -1.
  std::int32_t Pick(QVector3D origin, QVector3D direction) const;

  /// The position and radius of every shown node.
  std::vector<QVector4D> ShownSpheres() const;

  /// The first node after `after` (from the root, round to it again) whose name holds `text`,
  /// ignoring case; a name equal to it wins over one that merely holds it. -1 when none.
  std::int32_t Find(const QString& text, std::int32_t after) const;

  /// The head-up line of node `i`: its name and its size with `unit`.
  QString HeadUpText(std::int32_t i, const QString& unit) const;

 private:
  static std::size_t Index(std::int32_t i) { return static_cast<std::size_t>(i); }
  // Recomputes positions_ and frame_angle_ from the layout and the angles.
  void Place();

  struct Turn {
    bool running = false;
    double angle = 0;
    double since = 0;  // when the angle was last brought up to date
  };

  std::shared_ptr<const TreeModel> tree_;
  Style style_;
  std::vector<PlacedNode> placed_;
  std::vector<std::int32_t> subtree_end_;
  std::vector<std::uint8_t> collapsed_;
  std::vector<Turn> turn_;
  int turning_ = 0;
  // Every node's position now, and the angle its shape has turned by its directories.
  std::vector<QVector3D> positions_;
  std::vector<float> frame_angle_;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_CONESCENE_H_
