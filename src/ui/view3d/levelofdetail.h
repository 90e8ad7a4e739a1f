// Which parts of a tree one frame draws, so that the work of a frame goes with what the screen
// can show rather than with the size of the tree:
//  - the tree is its own hierarchy of bounding volumes, and a walk from the root skips every
//    subtree whose box is outside the view, and draws a subtree whose sphere shows smaller
//    than a mark as one mark, covering no pixel that the subtree could not;
//  - of shapes of one size that stand nearly on one another, only the nearest is drawn
//    (CoincidentShapes): a ring of a million entries is drawn as the few it shows;
//  - a shape too small on the screen to be more than a dot is one of at most one dot a pixel:
//    of the dots falling on the same pixel only the nearest is drawn, as the depth test would
//    have shown it alone. A cone tree stacks its deep levels on discs that a whole view shows
//    many nodes to a pixel, and there this keeps a frame to the pixels they cover;
//  - lines go to the children of a directory large enough on the screen to tell them apart,
//    and of those no more than a budget, the levels nearest the root first;
//  - the long tail of a directory, the entries that each hold a sliver of it and show only a
//    few pixels, is one mark for them all, until the camera comes close or the user opens it.
#ifndef QUORBEL_UI_VIEW3D_LEVELOFDETAIL_H_
#define QUORBEL_UI_VIEW3D_LEVELOFDETAIL_H_

#include <QSize>
#include <QSizeF>
#include <QVector3D>
#include <QVector4D>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "ui/view3d/coincidentshapes.h"
#include "ui/view3d/conescene.h"
#include "ui/view3d/orbitcamera.h"

namespace quorbel {

/// What a camera sees, as the numbers a walk needs: the eye, the axes of its view, how wide
/// the view opens and how many pixels a unit covers at a depth of one.
class ViewVolume {
 public:
  ViewVolume(const OrbitCamera& camera, QSize view, float clip_near);

  /// Where a sphere shows.
  struct Sight {
    bool inside;   // whether any of it can be inside the view
    float pixels;  // the radius of its picture across the view's axis; endless once it
                   // reaches the eye's plane
    float depth;   // of its centre along the view's axis
    float x, y;    // where its centre shows, in pixels from the view's upper left corner
  };
  Sight See(QVector3D center, float radius) const {
    const QVector3D v = center - eye_;
    const float depth = QVector3D::dotProduct(v, ahead_);
    const float x = QVector3D::dotProduct(v, right_);
    const float y = QVector3D::dotProduct(v, up_);
    // Wholly in front of the near plane, or wholly beyond one of the four sides.
    const bool inside = depth + radius > near_ && std::abs(x) - depth * tan_x_ <= radius * sec_x_ &&
                        std::abs(y) - depth * tan_y_ <= radius * sec_y_;
    if (depth <= radius) return {inside, std::numeric_limits<float>::infinity(), depth, 0, 0};
    // Called for every node of a frame: one division.
    const float across = 1 / depth;
    const float scale = focal_ * across;  // pixels a unit at the sphere's depth
    const float ratio = radius * across;
    // The tangents from the eye make the picture's radius r / sqrt(d^2 - r^2), which for a
    // small sphere far off is r / d to a thousandth.
    float pixels = radius * scale;
    if (ratio > kNearlyFlat) pixels /= std::sqrt(1 - ratio * ratio);
    return {inside, pixels, depth, half_width_ + x * scale, half_height_ - y * scale};
  }
  Sight See(const QVector4D& sphere) const { return See(sphere.toVector3D(), sphere.w()); }
  /// How much of a box is inside the view.
  enum class Overlap { kNone, kPart, kWhole };
  Overlap Meets(const ConeScene::Box& box) const;

  QSize Size() const { return size_; }

 private:
  static constexpr float kNearlyFlat = 0.05f;

  QSize size_;
  QVector3D eye_;
  QVector3D right_, up_, ahead_;
  float tan_x_, tan_y_;                 // half the view's width and height at a depth of one
  QVector3D sides_[4];                  // the outward normals of the view's four sides
  QVector3D abs_sides_[4], abs_ahead_;  // the same with every part made positive
  float sec_x_, sec_y_;  // how much farther a sphere reaches across a side plane than along X, Y
  float focal_;
  float half_width_, half_height_;
  float near_;
};

// The tail gathered so far among the entries of an open directory.
struct GatheredTail {
  std::int32_t dir = -1;
  std::int32_t count = 0;
  std::int32_t first = -1;  // the first entry of the tail
  double share = 0;         // of the directory's bytes that the entries hold together
  QVector3D weighted;       // the entries' places, each times its weight
  float weight = 0;
  float area = 0;     // the sum of the squares of the entries' radii
  float largest = 0;  // the largest of the entries' radii
};

class LevelOfDetail {
 public:
  /// A subtree whose bounding sphere shows smaller than this radius is drawn as one mark.
  static constexpr float kMarkPixels = 2.0f;
  /// A shape whose picture is smaller than this radius is drawn as a dot of two pixels.
  static constexpr float kDotPixels = 1.2f;
  /// Lines go only to the children of a directory whose subtree shows at least this large:
  /// below it they would fill its few pixels with line colour.
  static constexpr float kLinePixels = 6.0f;
  /// Lines drawn at most.
  static constexpr int kLineBudget = 5000;

  /// A directory's entry that holds less than this share of it, and whose subtree shows
  /// smaller than kTailPixels, belongs to the directory's tail.
  static constexpr double kTailShare = 0.01;
  static constexpr float kTailPixels = 12.0f;
  /// Only a directory that shows at least this radius gathers a tail.
  static constexpr float kTailDirPixels = 2 * kTailPixels;
  /// A tail that shows smaller than this radius is one dot among the dots.
  static constexpr float kTailDotPixels = 3.0f;
  /// How much of its directory's bounding sphere a tail that held all of it would fill.
  static constexpr float kTailFill = 0.25f;

  /// The entries of a directory drawn as one mark, and the sphere the mark fills: at their
  /// middle by bytes, as large as their shapes together. `bytes` comes of their shares of the
  /// directory, to a few parts in ten million of the directory's size.
  struct Tail {
    std::int32_t dir;
    std::int32_t count;
    std::int64_t bytes;
    QVector4D sphere;
  };

  struct Item {
    std::int32_t node;
    /// The radius on the screen of the node's shape, or of the mark's sphere.
    float pixels;
    /// Stands for the whole subtree of `node`: its bounding sphere, in the directory's colour;
    /// with `tail` at 0 or above, for Tails()[tail] of the directory `node`.
    bool mark;
    std::int32_t tail = -1;
  };

  /// Whether tails are drawn as one mark each (the default); a directory whose entry in
  /// `opened` (by node, when given) is not 0 has its tail drawn entry by entry.
  void SetTails(bool on, const std::vector<std::uint8_t>* opened = nullptr) {
    tails_on_ = on;
    opened_tails_ = opened;
  }

  /// Walks the shown tree of `scene` for a camera that sees `view`.
  void Walk(const ConeScene& scene, const ViewVolume& view);
  /// What the last walk drew: shapes in list order, then dots.
  const std::vector<Item>& Items() const { return items_; }
  /// The nodes whose line to their directory the last walk drew.
  const std::vector<std::int32_t>& Lines() const { return lines_; }
  int Marks() const { return marks_; }
  /// The tails the last walk drew, each as one mark among Items().
  const std::vector<Tail>& Tails() const { return tails_; }
  /// Whether node `i` went to a tail in the last walk, itself or with an entry above it: the
  /// rule asked again of it and of the entries above it, in as many steps as it stands deep.
  /// Without `above`, of `i` alone, for a caller that knows no entry above it went.
  bool InTail(const ConeScene& scene, std::int32_t i, bool above = true) const;

 private:
  // Draws node `i` (or with `mark` its subtree), seen so, as a shape or a dot.
  void Draw(std::int32_t i, const ViewVolume::Sight& sight, bool mark);
  // Counts the line from `i` (at `level`) to its directory, and keeps it while it may still
  // fit the budget.
  void Line(std::int32_t i, std::int32_t level);
  // Takes the lines of the levels nearest the root while they fit the budget.
  void ChooseLines(const ConeScene& scene);
  // Draws the tail gathered for the directory that `open` stands for.
  void DrawTail(const ConeScene& scene, const ViewVolume& view, const GatheredTail& open);

  std::vector<Item> items_;
  // Where each item of items_ shows, until the walk's end chooses among coincident shapes.
  std::vector<ShapeSight> sights_;
  CoincidentShapes coincident_;
  std::vector<bool> keep_;
  std::vector<std::int32_t> lines_;
  int marks_ = 0;
  bool tails_on_ = true;
  const std::vector<std::uint8_t>* opened_tails_ = nullptr;
  std::vector<Tail> tails_;
  // The view of the last walk, for InTail.
  std::optional<ViewVolume> last_view_;
  // Whether entry `i` of a directory that has a tail goes to it, its subtree seen so.
  static bool JoinsTail(const ConeScene& scene, std::int32_t i, const ViewVolume::Sight& bound);
  // Whether the open directory `dir`, whose subtree shows so, gathers a tail of its entries:
  // one that shows small has only small entries, whose mark would be a dot.
  bool GathersTail(std::int32_t dir, const ViewVolume::Sight& whole) const {
    return whole.pixels >= kTailDirPixels && TailsAllowed(dir);
  }
  bool TailsAllowed(std::int32_t dir) const {
    return tails_on_ &&
           (opened_tails_ == nullptr || static_cast<std::size_t>(dir) >= opened_tails_->size() ||
            (*opened_tails_)[static_cast<std::size_t>(dir)] == 0);
  }
  // Per node, how the last walk that reached it drew its subtree, so that a subtree near the
  // size of a mark does not flicker between the two while the camera moves.
  std::vector<std::uint8_t> drawn_whole_;
  // The directories above the node being walked: where each subtree ends, whether it draws
  // lines to its children, and whether its box is wholly in view, and so every box within.
  // The directories above the node being walked: where each subtree ends, whether it draws
  // lines to its children, whether its box is wholly in view, and so every box within, and
  // where in gathering_ its tail is gathered (-1: it gathers none).
  struct Open {
    std::int32_t end;
    bool lines;
    bool within;
    std::int32_t tail;
  };
  std::vector<Open> open_;
  std::vector<GatheredTail> gathering_;
  // The nearest dot on each pixel of the view: its depth and node (a mark's as ~node), side
  // by side since a walk reaches pixels in no order; and the pixels that have one.
  struct Dot {
    float depth;
    std::int32_t node;
  };
  QSize grid_size_;
  std::vector<Dot> dots_;
  std::vector<std::int32_t> dotted_;
  // The lines that the walk met on each level. Levels below `line_cutoff_` take `lines_taken_`
  // lines, within the budget; the next level's are kept, in list order, while they fit.
  std::vector<std::int32_t> line_levels_;
  std::int32_t line_cutoff_ = 0;
  int lines_taken_ = 0;
  int lines_next_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_LEVELOFDETAIL_H_
