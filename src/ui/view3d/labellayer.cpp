#include "ui/view3d/labellayer.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <queue>

#include "ui/view3d/filekinds.h"
#include "ui/view3d/labelplacement.h"
#include "ui/view3d/nodetext.h"
#include "ui/view3d/scenewidget.h"

namespace quorbel {

namespace {

// A shape smaller than this on the screen is a dot among dots: no name beside it.
constexpr float kLabelledPixels = 1.0f;
// A directory's entries are looked at while its whole subtree covers at least this many
// pixels across: nothing inside a smaller one can show a shape worth a name.
constexpr float kOpenedPixels = 2.0f;
// Entries holding at least this share of the whole tree show their size, and those of the
// root are named whatever else wants the room.
constexpr double kSizedShare = 0.01;
// Entries below this share of the whole tree are named only once every entry of the root that
// holds kSizedShare is.
constexpr double kSmallShare = 0.001;
// The picture takes in the tree while the sphere around it shows no wider than this share of
// the picture's longer side, from its middle: a little closer than the first view.
constexpr float kTakenIn = 0.75f;
// A tail's mark is named once it shows at least this radius.
constexpr float kTailLabelPixels = 2.5f;
constexpr qreal kPadding = 4;
constexpr qreal kLegendMargin = 8;

// The camera as the labels need it: how deep a point stands before it, and how many pixels a
// length there covers.
struct Eye {
  explicit Eye(SceneWidget& widget)
      : at(widget.Camera().Position()),
        ahead(widget.Camera().Rotation().rotatedVector(QVector3D(0, 0, -1))),
        focal(widget.Focal()) {}
  float Depth(QVector3D p) const { return QVector3D::dotProduct(p - at, ahead); }
  // 0 behind the camera.
  float Pixels(QVector3D p, float length) const {
    const float depth = Depth(p);
    return depth > 0 ? length * focal / depth : 0;
  }
  QVector3D at, ahead;
  float focal;
};

// Where node `i` shows in `widget` and how many pixels its radius covers; false when it is
// behind the camera or out of the picture's frustum.
bool ShownAt(SceneWidget& widget, const Eye& eye, std::int32_t i, QPointF& at, float& pixels) {
  const ConeScene& scene = widget.Scene();
  const QVector3D p = scene.Position(i);
  if (eye.Depth(p) <= 0) return false;
  pixels = eye.Pixels(p, scene.Radius(i));
  bool visible = false;
  at = widget.Camera().Project(p, widget.size(), &visible);
  return visible;
}

}  // namespace

LabelLayer::LabelLayer(SceneWidget* scene) : QWidget(scene), scene_(scene) {
  setObjectName(QStringLiteral("LabelLayer"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  font_ = font();
  font_.setPixelSize(12);
  setGeometry(scene->rect());
  scene->installEventFilter(this);
  connect(scene, &SceneWidget::FrameChanged, this, &LabelLayer::Relabel);
}

bool LabelLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scene_ && event->type() == QEvent::Resize) {
    setGeometry(scene_->rect());
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

const LabelLayer::Label* LabelLayer::LabelOf(std::int32_t i) const {
  for (const Label& label : labels_) {
    if (label.node == i && !label.tail) return &label;
  }
  return nullptr;
}

void LabelLayer::SetPointed(std::int32_t i) {
  if (i == pointed_) return;
  pointed_ = i;
  update();
}

void LabelLayer::SetSelected(std::int32_t i) {
  if (i == selected_) return;
  selected_ = i;
  Relabel();
}

void LabelLayer::SetLegend(const Legend& legend) {
  legend_ = legend;
  Relabel();
}

QString LabelLayer::TextOf(std::int32_t i) const {
  const ConeScene& scene = scene_->Scene();
  const TNode* node = scene.Node(i);
  QString text = NameText(node->Info.Name);
  // Below the root's own entries a name comes with its directory's, so that lib/bin is never
  // taken for the root's bin.
  if (scene.Level(i) >= 2) text = NameText(scene.Node(scene.Parent(i))->Info.Name) + '/' + text;
  if (i == 0 || ShareOfWhole(i) >= kSizedShare) {
    text += QStringLiteral("  ") + HumanSizeText(node->Info.Size);
  }
  return text;
}

double LabelLayer::ShareOfWhole(std::int32_t i) const {
  const ConeScene& scene = scene_->Scene();
  const double whole = static_cast<double>(scene.Node(0)->Info.Size);
  return whole > 0 ? static_cast<double>(scene.Node(i)->Info.Size) / whole : 0;
}

void LabelLayer::ReserveArea(const QRectF& area) {
  reserved_ = area;
  Relabel();
}

QStringList LabelLayer::LegendLines() const {
  QStringList lines{QStringLiteral("\u25CF folder   \u25A0 file")};
  if (!scene_->Tails().empty()) lines << QStringLiteral("pale \u25CF: a folder's small entries");
  if (legend_.sized) lines << QStringLiteral("shape: share of its folder's size");
  if (legend_.by_bytes) lines << QStringLiteral("room and shape: share of the bytes");
  if (legend_.color_leaf) {
    lines << (legend_.log_colors ? QStringLiteral("file colour: size (log)")
                                 : QStringLiteral("file colour: size"));
  }
  return lines;
}

QRectF LabelLayer::LegendRect() const {
  if (scene_->Scene().Count() == 0) return {};
  const QFontMetricsF metrics(font_);
  qreal width = 0;
  const QStringList lines = LegendLines();
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  // The colour scale's bar below the words, or the families of files, two to a line.
  const qreal bar = legend_.color_leaf ? 14
                    : legend_.by_kind
                        ? metrics.height() * static_cast<qreal>((FileKinds().size() + 1) / 2)
                        : 0;
  if (legend_.by_kind) {
    for (const FileKindStyle& kind : FileKinds()) {
      width =
          std::max(width, 2 * (metrics.horizontalAdvance(QString::fromUtf8(
                                   kind.name.data(), static_cast<qsizetype>(kind.name.size()))) +
                               18));
    }
  }
  const qreal height = metrics.height() * static_cast<qreal>(lines.size()) + bar + 2 * kPadding;
  width = std::max(width, 120.0) + 2 * kPadding;
  return {kLegendMargin, this->height() - kLegendMargin - height, width, height};
}

void LabelLayer::Relabel() {
  labels_.clear();
  collapsed_marks_.clear();
  const ConeScene& scene = scene_->Scene();
  if (scene.Count() == 0 || width() <= 0 || height() <= 0 || isHidden()) {
    update();
    return;
  }
  OrbitCamera& camera = scene_->Camera();
  const QSizeF view = size();
  const Eye eye(*scene_);
  const QFontMetricsF metrics(font_);
  std::vector<QRectF> reserved{LegendRect()};
  if (!reserved_.isEmpty()) reserved.push_back(reserved_);
  LabelPlacement placement(QRectF(QPointF(0, 0), view), std::move(reserved));

  int tries = 0;
  const auto place = [&](std::int32_t i, QPointF at, float pixels, bool forced) {
    if (static_cast<int>(labels_.size()) >= kMaxLabels || LabelOf(i) != nullptr) return;
    ++tries;
    const QString text = TextOf(i);
    const QSizeF box(metrics.horizontalAdvance(text) + 2 * kPadding, metrics.height() + 2);
    const QRectF rect = placement.Place(at, pixels, box, forced);
    if (!rect.isEmpty()) labels_.push_back({i, rect, text});
  };

  // The root, and what the user chose, are always named.
  for (std::int32_t i : {std::int32_t{0}, selected_}) {
    if (i < 0 || i >= scene.Count() || scene.Hidden(i)) continue;
    QPointF at;
    float pixels = 0;
    if (ShownAt(*scene_, eye, i, at, pixels)) place(i, at, pixels, true);
  }

  // Then, while the picture takes in the tree, every entry of the root that holds a good part
  // of it, largest first: the picture's first answer to where the space goes, before any name
  // inside them. Closer in, what is near the camera has the room.
  std::vector<std::int32_t> first_level;
  const float whole = eye.Pixels(scene.BoundCenter(0), scene.BoundRadius(0));
  const bool takes_in_tree = whole > 0 && whole <= kTakenIn * std::max(view.width(), view.height());
  for (std::int32_t c = 1; takes_in_tree && c < scene.Count(); c = scene.SubtreeEnd(c)) {
    if (ShareOfWhole(c) >= kSizedShare) first_level.push_back(c);
  }
  std::stable_sort(first_level.begin(), first_level.end(), [&](std::int32_t a, std::int32_t b) {
    return scene.Node(a)->Info.Size > scene.Node(b)->Info.Size;
  });
  bool first_level_named = true;
  for (const std::int32_t c : first_level) {
    QPointF at;
    float pixels = 0;
    if (!scene.Hidden(c) && ShownAt(*scene_, eye, c, at, pixels) && rect().contains(at.toPoint())) {
      place(c, at, pixels, true);
    }
    if (LabelOf(c) == nullptr) first_level_named = false;
  }
  // The tails drawn as one mark each, the largest first, where there is room: what they hold
  // together, which no name of an entry among them would tell, before the names of entries.
  std::vector<std::size_t> tails(scene_->Tails().size());
  for (std::size_t t = 0; t < tails.size(); ++t) tails[t] = t;
  std::sort(tails.begin(), tails.end(), [&](std::size_t a, std::size_t b) {
    return scene_->Tails()[a].bytes > scene_->Tails()[b].bytes;
  });
  for (const std::size_t t : tails) {
    if (static_cast<int>(labels_.size()) >= kMaxLabels || tries >= kMaxTries) break;
    const LevelOfDetail::Tail& tail = scene_->Tails()[t];
    // Between a new tree and its first frame the tails are the last tree's.
    if (tail.dir >= scene.Count()) continue;
    const QVector3D center = tail.sphere.toVector3D();
    const float pixels = eye.Pixels(center, tail.sphere.w());
    bool visible = false;
    const QPointF at = camera.Project(center, view, &visible);
    if (!visible || pixels < kTailLabelPixels || !rect().contains(at.toPoint())) continue;
    ++tries;
    const QString text = TailText(tail.count, tail.bytes);
    const QSizeF box(metrics.horizontalAdvance(text) + 2 * kPadding, metrics.height() + 2);
    const QRectF placed = placement.Place(at, pixels, box, false);
    if (!placed.isEmpty()) labels_.push_back({tail.dir, placed, text, true});
  }
  // A file's name that stands in many folders (a changelog, a licence) is named where it is
  // largest, as the queue below reaches it first.
  QSet<QString> file_names;

  // Then the largest subtrees first, and of equal ones the largest on the screen. Each level
  // down halves a subtree's claim, so that a directory is named before the entries inside it
  // that are nearly as large (its one big file): the first level reads first.
  struct Candidate {
    double claim;
    float pixels;
    std::int32_t node;
    bool operator<(const Candidate& other) const {
      return claim != other.claim ? claim < other.claim : pixels < other.pixels;
    }
  };
  std::priority_queue<Candidate> queue;
  const auto push_children = [&](std::int32_t dir) {
    const double halving = std::ldexp(1.0, -(scene.Level(dir) + 1));
    const std::int32_t end = scene.SubtreeEnd(dir);
    for (std::int32_t c = dir + 1; c < end; c = scene.SubtreeEnd(c)) {
      const float pixels = eye.Pixels(scene.Position(c), scene.Radius(c));
      queue.push({halving * static_cast<double>(scene.Node(c)->Info.Size), pixels, c});
    }
  };
  int visits = 0;
  queue.push({static_cast<double>(scene.Node(0)->Info.Size), 0, 0});
  while (!queue.empty() && visits < kMaxVisits && tries < kMaxTries &&
         static_cast<int>(labels_.size()) < kMaxLabels) {
    const std::int32_t i = queue.top().node;
    queue.pop();
    ++visits;
    // Within a tail's mark nothing shows for itself to be named; the tail has its own name.
    // Only the node itself is asked: the queue holds no entry of a subtree that went whole.
    if (scene_->InTail(i, false)) continue;
    QPointF at;
    float pixels = 0;
    const bool visible = ShownAt(*scene_, eye, i, at, pixels);
    // The cheap questions first: most of the nodes looked at show too small for a name.
    if (visible && pixels >= kLabelledPixels && rect().contains(at.toPoint()) &&
        (first_level_named || ShareOfWhole(i) >= kSmallShare)) {
      const bool file = !scene.IsDirectory(i);
      const QString name = file ? NameText(scene.Node(i)->Info.Name) : QString();
      if (!file || ShareOfWhole(i) >= kSizedShare || !file_names.contains(name)) {
        place(i, at, pixels, false);
        if (file && LabelOf(i) != nullptr) file_names.insert(name);
      }
    }
    if (!scene.Expandable(i)) continue;
    if (scene.Collapsed(i)) {
      if (visible && pixels >= 2) collapsed_marks_.push_back(i);
      continue;
    }
    // Only subtrees that reach into the picture, and are large enough there, are opened.
    const QVector3D center = scene.BoundCenter(i);
    const float reach = scene.BoundRadius(i);
    const float depth = eye.Depth(center);
    if (depth + reach <= 0) continue;
    if (depth > reach) {
      const float across = eye.Pixels(center, reach);
      if (across < kOpenedPixels) continue;
      const QPointF middle = camera.Project(center, view);
      const QRectF reached(middle.x() - across, middle.y() - across, 2 * across, 2 * across);
      if (!reached.intersects(rect())) continue;
    }
    push_children(i);
  }

  update();
}

QString LabelLayer::TailText(std::int32_t count, std::int64_t bytes) {
  return QStringLiteral("%1 smaller entries, %2")
      .arg(QLocale(QLocale::English).toString(count), HumanSizeText(bytes));
}

void LabelLayer::PaintRing(QPainter& painter, std::int32_t i, const QColor& color,
                           qreal width) const {
  const ConeScene& scene = scene_->Scene();
  if (i < 0 || i >= scene.Count() || scene.Hidden(i)) return;
  QPointF at;
  float pixels = 0;
  if (!ShownAt(*scene_, Eye(*scene_), i, at, pixels)) return;
  const qreal r = std::max<qreal>(pixels + 3, 6);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0, 0, 0, 160), width + 2));
  painter.drawEllipse(at, r, r);
  painter.setPen(QPen(color, width));
  painter.drawEllipse(at, r, r);
}

void LabelLayer::paintEvent(QPaintEvent*) {
  const ConeScene& scene = scene_->Scene();
  if (scene.Count() == 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font_);

  PaintRing(painter, pointed_, QColor(255, 255, 255), 1.5);
  PaintRing(painter, selected_, QColor(255, 220, 60), 2.5);

  // A collapsed directory carries a plus: there is more inside.
  OrbitCamera& camera = scene_->Camera();
  for (std::int32_t i : collapsed_marks_) {
    const QPointF at = camera.Project(scene.Position(i), size());
    const QRectF mark(at.x() - 6, at.y() - 6, 12, 12);
    painter.setPen(QPen(QColor(20, 24, 34), 1));
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(mark);
    painter.setPen(QPen(QColor(20, 24, 34), 2));
    painter.drawLine(QPointF(at.x() - 3.5, at.y()), QPointF(at.x() + 3.5, at.y()));
    painter.drawLine(QPointF(at.x(), at.y() - 3.5), QPointF(at.x(), at.y() + 3.5));
  }

  // Plates under the names, so that they read over lines and shapes alike.
  for (const Label& label : labels_) {
    const bool dir = scene.IsDirectory(label.node);
    const bool chosen = label.node == selected_;
    // Names below the root's own entries are dimmer: they read as deeper.
    const bool deep = scene.Level(label.node) >= 2;
    painter.setPen(chosen ? QPen(QColor(255, 220, 60), 1.5) : Qt::NoPen);
    painter.setBrush(QColor(16, 20, 30, deep ? 140 : 200));
    painter.drawRoundedRect(label.rect, 3, 3);
    QColor color = label.tail ? QColor(200, 206, 218)
                   : dir      ? QColor(255, 226, 186)
                              : QColor(214, 226, 255);
    if (deep && !chosen) color.setAlpha(175);
    painter.setPen(color);
    painter.drawText(label.rect, Qt::AlignCenter, label.text);
  }

  const QRectF legend = LegendRect();
  if (legend.isEmpty()) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(16, 20, 30, 200));
  painter.drawRoundedRect(legend, 4, 4);
  const QFontMetricsF metrics(font_);
  qreal y = legend.top() + kPadding;
  painter.setPen(QColor(230, 230, 230));
  for (const QString& line : LegendLines()) {
    painter.drawText(
        QRectF(legend.left() + kPadding, y, legend.width() - 2 * kPadding, metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, line);
    y += metrics.height();
  }
  if (legend_.by_kind) {
    const qreal column = (legend.width() - 2 * kPadding) / 2;
    int k = 0;
    for (const FileKindStyle& kind : FileKinds()) {
      const qreal x = legend.left() + kPadding + column * (k % 2);
      const qreal top = y + metrics.height() * (k / 2);
      painter.setPen(QPen(QColor(20, 24, 34), 0.5));
      painter.setBrush(QColor::fromRgbF(kind.color[0], kind.color[1], kind.color[2]));
      painter.drawRect(QRectF(x, top + metrics.height() / 2 - 4, 8, 8));
      painter.setPen(QColor(230, 230, 230));
      painter.drawText(
          QRectF(x + 12, top, column - 12, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
          QString::fromUtf8(kind.name.data(), static_cast<qsizetype>(kind.name.size())));
      ++k;
    }
  }
  if (legend_.color_leaf) {
    const QRectF bar(legend.left() + kPadding, y + 2, legend.width() - 2 * kPadding, 8);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, legend_.start);
    gradient.setColorAt(1, legend_.end);
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(200, 200, 200), 0.5));
    painter.drawRect(bar);
  }
}

}  // namespace quorbel
