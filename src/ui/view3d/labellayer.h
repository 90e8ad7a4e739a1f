// What the picture says in words: the names of the shapes that show most (the largest
// subtrees first, then the largest on the screen), rings round the node under the pointer and
// the selected one, marks on collapsed directories, and a legend of what size and colour mean.
// A transparent layer over the 3D picture, chosen afresh whenever the picture changes.
#ifndef QUORBEL_UI_VIEW3D_LABELLAYER_H_
#define QUORBEL_UI_VIEW3D_LABELLAYER_H_

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace quorbel {

class SceneWidget;

class LabelLayer : public QWidget {
  Q_OBJECT

 public:
  /// At most this many labels at once: beyond, names crowd out the picture.
  static constexpr int kMaxLabels = 60;
  /// Nodes looked at per frame, whatever the size of the tree.
  static constexpr int kMaxVisits = 5000;
  /// Labels measured and tried per frame: past these the picture is full where names matter.
  static constexpr int kMaxTries = 400;

  struct Label {
    std::int32_t node;  // for a tail, its directory
    QRectF rect;
    QString text;
    bool tail = false;  // names the long tail of `node`, drawn as one mark
  };

  /// What the legend tells.
  struct Legend {
    bool sized = false;       // shapes grow with their share of their directory
    bool by_bytes = false;    // room and shapes grow with their share of the whole tree
    bool color_leaf = false;  // files coloured by size
    bool log_colors = false;  // on a logarithmic scale
    bool by_kind = false;     // files coloured by the family of their names
    QColor start, end;        // the colours of the smallest and the largest file
  };

  /// Lies over `scene` and follows its size and frames.
  explicit LabelLayer(SceneWidget* scene);

  /// Chooses the labels for the picture as it is now.
  void Relabel();
  const std::vector<Label>& Labels() const { return labels_; }
  /// The label of node `i` (not of its tail), or null when it has none.
  const Label* LabelOf(std::int32_t i) const;

  void SetPointed(std::int32_t i);
  void SetSelected(std::int32_t i);
  std::int32_t Selected() const { return selected_; }
  void SetLegend(const Legend& legend);
  /// Where the legend stands, in the layer's pixels; empty when there is no tree.
  QRectF LegendRect() const;
  /// Keeps the labels off `area` (the head-up line's), in the layer's pixels.
  void ReserveArea(const QRectF& area);
  QRectF ReservedArea() const { return reserved_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The text of node `i`'s label: its name (below the root's entries, with its directory's),
  // and for an entry that holds a good part of the whole tree, its size.
  QString TextOf(std::int32_t i) const;
  // The label of a tail of `count` entries holding `bytes`.
  static QString TailText(std::int32_t count, std::int64_t bytes);
  // Node `i`'s share of the root's bytes; 0 when the root holds none.
  double ShareOfWhole(std::int32_t i) const;
  void PaintRing(class QPainter& painter, std::int32_t i, const QColor& color, qreal width) const;
  QStringList LegendLines() const;

  SceneWidget* scene_;
  QFont font_;
  std::vector<Label> labels_;
  std::vector<std::int32_t> collapsed_marks_;
  std::int32_t pointed_ = -1;
  std::int32_t selected_ = -1;
  Legend legend_;
  QRectF reserved_;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_LABELLAYER_H_
