#include "ui/view3d/picturereport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "ui/view3d/labellayer.h"
#include "ui/view3d/scenewidget.h"
#include "ui/view3d/viewform.h"

namespace quorbel {

namespace {

// How much of the sphere around a file's box its picture fills across: the box's half side
// against the half diagonal that the sphere takes.
constexpr float kBoxOfSphere = 0.58f;

}  // namespace

std::vector<Coverage> CoverageOfEntries(const SceneWidget& widget) {
  const ConeScene& scene = widget.Scene();
  std::vector<Coverage> coverage;
  if (scene.Count() == 0) return coverage;
  // The entries of the root, each owning the nodes from it to the end of its subtree.
  std::vector<std::int32_t> entries;
  for (std::int32_t c = 1; c < scene.Count(); c = scene.SubtreeEnd(c)) {
    entries.push_back(c);
    coverage.push_back({c, 0});
  }
  const auto entry_of = [&](std::int32_t i) -> int {
    const auto at = std::upper_bound(entries.begin(), entries.end(), i);
    return at == entries.begin() ? -1 : static_cast<int>(at - entries.begin()) - 1;
  };
  const QSize size = widget.size();
  const OrbitCamera& camera = widget.Camera();
  struct Disc {
    float depth, x, y, r;
    int entry;  // -1 for the root
    bool square;
  };
  std::vector<Disc> discs;
  const QVector3D eye = camera.Position();
  const QVector3D ahead = camera.Rotation().rotatedVector(QVector3D(0, 0, -1));
  for (const LevelOfDetail::Item& item : widget.Drawn()) {
    QVector3D at = item.mark ? scene.BoundCenter(item.node) : scene.Position(item.node);
    // A tail stands for entries of its directory: the root's tail is of several entries, and
    // counts for none of them.
    if (item.tail >= 0)
      at = widget.Tails()[static_cast<std::size_t>(item.tail)].sphere.toVector3D();
    bool visible = false;
    const QPointF p = camera.Project(at, QSizeF(size), &visible);
    if (!visible) continue;
    const bool square = !item.mark && !scene.IsDirectory(item.node);
    const float r = std::max(item.pixels * (square ? kBoxOfSphere : 1.0f), 0.5f);
    const int entry = item.tail >= 0 && item.node == 0 ? -1 : entry_of(item.node);
    discs.push_back({QVector3D::dotProduct(at - eye, ahead), static_cast<float>(p.x()),
                     static_cast<float>(p.y()), r, entry, square});
  }
  std::sort(discs.begin(), discs.end(),
            [](const Disc& a, const Disc& b) { return a.depth > b.depth; });
  const int w = size.width();
  const int h = size.height();
  std::vector<int> owner(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), -2);
  for (const Disc& d : discs) {
    const int x0 = std::max(0, static_cast<int>(std::floor(d.x - d.r)));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil(d.x + d.r)));
    const int y0 = std::max(0, static_cast<int>(std::floor(d.y - d.r)));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(d.y + d.r)));
    for (int y = y0; y <= y1; ++y) {
      const float dy = static_cast<float>(y) + 0.5f - d.y;
      for (int x = x0; x <= x1; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - d.x;
        const bool inside =
            d.square ? std::max(std::abs(dx), std::abs(dy)) <= d.r : dx * dx + dy * dy <= d.r * d.r;
        if (inside)
          owner[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                static_cast<std::size_t>(x)] = d.entry;
      }
    }
  }
  for (const int o : owner) {
    if (o >= 0) ++coverage[static_cast<std::size_t>(o)].pixels;
  }
  return coverage;
}

QJsonDocument PictureReport(const ViewWindow& window) {
  const SceneWidget& widget = *window.Scene();
  const ConeScene& scene = widget.Scene();
  const QPoint origin = widget.mapTo(&window, QPoint(0, 0));
  QJsonArray labels;
  for (const LabelLayer::Label& label : window.Labels()->Labels()) {
    labels.append(QJsonObject{{"text", label.text},
                              {"path", window.PathOf(label.node)},
                              {"x", label.rect.x() + origin.x()},
                              {"y", label.rect.y() + origin.y()},
                              {"width", label.rect.width()},
                              {"height", label.rect.height()}});
  }
  QJsonArray coverage;
  for (const Coverage& entry : CoverageOfEntries(widget)) {
    coverage.append(QJsonObject{{"path", window.PathOf(entry.node)},
                                {"bytes", static_cast<double>(scene.Node(entry.node)->Info.Size)},
                                {"pixels", static_cast<double>(entry.pixels)}});
  }
  return QJsonDocument(QJsonObject{{"labels", labels}, {"coverage", coverage}});
}

}  // namespace quorbel
