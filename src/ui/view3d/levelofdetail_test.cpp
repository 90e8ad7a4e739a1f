// Large trees in the 3D view: the bounds of the subtrees, the walk that draws what the screen
// can show, pointing through the bounds, and the view that does nothing while idle.
// Drawn for real under Xvfb with Mesa's software renderer, as the other view tests.
#include "ui/view3d/levelofdetail.h"

#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "calc/calc.h"
#include "layout/formulas.h"
#include "layout/layouts.h"
#include "reader/tree_reader.h"
#include "testing/recording_reporter.h"
#include "testing/source_tree_description.h"
#include "ui/view3d/scenepick.h"
#include "ui/view3d/scenewidget.h"
#include "ui/view3d/viewform.h"

namespace quorbel {

namespace {

constexpr QSize kView(960, 680);

TGenSettings LayoutSettings(const char* layout) {
  TGenSettings s = DefaultSettings();
  ApplyLayout(*FindLayout(layout), s);
  return s;
}

FormulaSet Compile(const TGenSettings& s) {
  FormulaSet formulas{};
  CompileFormulas(FormulaTextsOf(s), formulas);
  return formulas;
}

std::unique_ptr<TreeModel> SourceTree(int n) {
  RecordingReporter quiet;
  auto tree = std::make_unique<TreeModel>();
  ReadTreeText(testing_support::SourceTreeDescription(n), *tree, quiet);
  return tree;
}

// The scene of the tree that `description` describes, laid out by `layout`.
void ShowDescribedTree(ConeScene& scene, const std::string& description, const char* layout) {
  RecordingReporter quiet;
  auto tree = std::make_unique<TreeModel>();
  QVERIFY(ReadTreeText(description, *tree, quiet));
  scene.SetTree(std::move(tree), Compile(LayoutSettings(layout)), ConeScene::Style{});
}

// The scene of a generated tree of `n` nodes laid out by `layout`.
void ShowSourceTree(ConeScene& scene, int n, const char* layout = "classic") {
  scene.SetTree(SourceTree(n), Compile(LayoutSettings(layout)), ConeScene::Style{});
}

// A camera that takes in `spheres` whole, from the first view's direction.
OrbitCamera Fitted(const std::vector<QVector4D>& spheres) {
  OrbitCamera camera;
  camera.Fit(spheres, QSizeF(kView));
  return camera;
}

ViewVolume Volume(const OrbitCamera& camera, const ConeScene& scene) {
  return ViewVolume(camera, kView, camera.ClipNear(scene.BoundCenter(0), scene.BoundRadius(0)));
}

// The shown node whose shape the ray meets first, found by trying every one.
std::int32_t PickByTryingEvery(const ConeScene& scene, QVector3D origin, QVector3D direction) {
  std::int32_t best = -1;
  float best_t = std::numeric_limits<float>::max();
  for (std::int32_t i = 0; i < scene.Count();
       i = scene.Collapsed(i) ? scene.SubtreeEnd(i) : i + 1) {
    const float t = HitDistance(scene, i, origin, direction);
    if (t >= 0 && t < best_t) {
      best_t = t;
      best = i;
    }
  }
  return best;
}

// The first node whose subtree holds between `least` and `most` nodes, or -1.
std::int32_t SubtreeOfSize(const ConeScene& scene, std::int32_t least, std::int32_t most) {
  for (std::int32_t i = 0; i < scene.Count(); ++i) {
    const std::int32_t size = scene.SubtreeEnd(i) - i;
    if (size >= least && size <= most) return i;
  }
  return -1;
}

bool IsBackground(QRgb pixel) {
  const QColor bg = QColor::fromRgbF(0.15f, 0.21f, 0.33f);
  const QColor seen(pixel);
  return std::abs(seen.red() - bg.red()) <= 4 && std::abs(seen.green() - bg.green()) <= 4 &&
         std::abs(seen.blue() - bg.blue()) <= 4;
}

// Whether node `i` is drawn as a shape, or a shape drawn stands for it: one at least as near,
// of nearly its size (less than twice or half of it), whose centre shows within a third of
// its radius of its own, and so hides nearly all of it.
bool ShownOrCovered(const ConeScene& scene, const ViewVolume& view,
                    const std::vector<LevelOfDetail::Item>& items, std::int32_t i) {
  const ViewVolume::Sight own = view.See(scene.Sphere(i));
  return std::any_of(items.begin(), items.end(), [&](const LevelOfDetail::Item& item) {
    if (item.node == i) return true;
    if (item.mark || item.pixels < LevelOfDetail::kDotPixels) return false;
    const ViewVolume::Sight other = view.See(scene.Sphere(item.node));
    return other.depth <= own.depth && other.pixels < 2 * own.pixels &&
           own.pixels < 2 * other.pixels &&
           std::hypot(other.x - own.x, other.y - own.y) <= own.pixels / 3;
  });
}

// Every node from `begin` to `end` that `view` holds is drawn for itself, not in a mark: its
// shape when large enough (or one that stands for it, ShownOrCovered), else a dot, which shows
// only when no nearer dot falls on its pixel.
void ShowsEveryNode(const ConeScene& scene, const ViewVolume& view,
                    const std::vector<LevelOfDetail::Item>& items, std::int32_t begin,
                    std::int32_t end) {
  const auto pixel_of = [](const ViewVolume::Sight& sight) {
    return QPoint(static_cast<int>(std::floor(sight.x)), static_cast<int>(std::floor(sight.y)));
  };
  std::vector<int> drawn(static_cast<std::size_t>(scene.Count()), 0);
  int covered = 0;
  QHash<QPoint, std::int32_t> dots;
  for (const LevelOfDetail::Item& item : items) {
    ++drawn[static_cast<std::size_t>(item.node)];
    QVERIFY(!item.mark || item.node < begin || item.node >= end);
    if (item.pixels >= LevelOfDetail::kDotPixels) continue;
    const QPoint pixel = pixel_of(view.See(scene.Position(item.node), scene.Radius(item.node)));
    QVERIFY(!dots.contains(pixel));
    dots.insert(pixel, item.node);
  }
  for (std::int32_t i = begin; i < end; ++i) {
    QVERIFY(drawn[static_cast<std::size_t>(i)] <= 1);
    const ViewVolume::Sight sight = view.See(scene.Position(i), scene.Radius(i));
    if (!sight.inside) continue;
    if (sight.pixels >= LevelOfDetail::kDotPixels) {
      if (drawn[static_cast<std::size_t>(i)] == 1) continue;
      QVERIFY2(ShownOrCovered(scene, view, items, i), qPrintable(QString::number(i)));
      ++covered;
      continue;
    }
    const QPoint pixel = pixel_of(sight);
    // A dot whose middle is off the view is not drawn.
    if (!QRect(QPoint(0, 0), view.Size()).contains(pixel)) continue;
    QVERIFY2(dots.contains(pixel), qPrintable(QString::number(i)));
    const std::int32_t shown = dots.value(pixel);
    QVERIFY(view.See(scene.Position(shown), scene.Radius(shown)).depth <= sight.depth);
  }
  if (covered > 0) qInfo("%d shapes stood for by a nearer one of their size", covered);
}

}  // namespace

class LevelOfDetailTest : public QObject {
  Q_OBJECT

 private slots:
  // Every node's shape lies within the bounding sphere and box of each directory above it,
  // and a file's sphere is its own, through turning and laying out again.
  void BoundsHoldEverySubtree_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("turn");
    QTest::addColumn<bool>("relayout");
    QTest::newRow("classic at rest") << "classic" << false << false;
    QTest::newRow("sunflower at rest") << "sunflower" << false << false;
    QTest::newRow("turned, nested") << "classic" << true << false;
    QTest::newRow("turned, laid out again") << "classic" << true << true;
  }
  void BoundsHoldEverySubtree() {
    QFETCH(QString, layout);
    QFETCH(bool, turn);
    QFETCH(bool, relayout);
    ConeScene scene;
    ShowSourceTree(scene, 5000, layout.toUtf8().constData());
    if (turn) {
      // The root and a directory within it, so that turns compose.
      const std::int32_t inner = SubtreeOfSize(scene, 50, 400);
      scene.ToggleTurning(0, 0);
      scene.ToggleTurning(inner, 0);
      scene.Advance(0.7);
      QVERIFY(scene.Angle(inner) > 0.5);
    }
    if (relayout) scene.LayOut(Compile(LayoutSettings("sunflower")));
    for (std::int32_t i = 0; i < scene.Count(); ++i) {
      if (scene.SubtreeEnd(i) == i + 1) {
        QCOMPARE(scene.BoundCenter(i), scene.Position(i));
        QCOMPARE(scene.BoundRadius(i), scene.Radius(i));
      }
      for (std::int32_t a = scene.Parent(i); a >= 0; a = scene.Parent(a)) {
        const ConeScene::Box& box = scene.BoundBox(a);
        const QVector4D& own = scene.Sphere(i);
        for (int axis = 0; axis < 3; ++axis) {
          QVERIFY(box.lo[axis] <= own[axis] - own.w() * (1 - 1e-6f));
          QVERIFY(box.hi[axis] >= own[axis] + own.w() * (1 - 1e-6f));
        }
        const float reach = (scene.Position(i) - scene.BoundCenter(a)).length() + scene.Radius(i);
        QVERIFY2(reach <= scene.BoundRadius(a) * (1 + 1e-5f),
                 qPrintable(QStringLiteral("node %1 pokes out of %2 by %3")
                                .arg(i)
                                .arg(a)
                                .arg(reach - scene.BoundRadius(a))));
      }
    }
  }

  // Seen whole, a tree of 100,000 nodes takes a bounded number of shapes and dots: where
  // many nodes fall on one pixel, the nearest of them is its one dot, as the depth test would
  // have shown it. Closer to one subtree, that subtree shows node by node.
  void WholeTreeIsBoundedAndAZoomShowsEveryNode() {
    ConeScene scene;
    ShowSourceTree(scene, 100000);
    LevelOfDetail lod;
    // Node by node, as it is drawn: tails (below) are what it is without them.
    lod.SetTails(false);
    const ViewVolume view = Volume(Fitted(scene.ShownSpheres()), scene);
    lod.Walk(scene, view);
    const auto& items = lod.Items();
    qInfo("whole: %d shapes, dots and marks, %d lines", static_cast<int>(items.size()),
          static_cast<int>(lod.Lines().size()));
    QVERIFY2(items.size() < 30000, qPrintable(QString::number(items.size())));
    QCOMPARE(static_cast<int>(lod.Lines().size()), LevelOfDetail::kLineBudget);
    QCOMPARE(lod.Marks(), 0);
    ShowsEveryNode(scene, view, items, 0, scene.Count());
    if (QTest::currentTestFailed()) return;

    // Closer to one subtree, none of it is a mark.
    const std::int32_t dir = SubtreeOfSize(scene, 100, 400);
    QVERIFY(dir > 0);
    const ViewVolume closer =
        Volume(Fitted({QVector4D(scene.BoundCenter(dir), scene.BoundRadius(dir))}), scene);
    lod.Walk(scene, closer);
    ShowsEveryNode(scene, closer, lod.Items(), dir, scene.SubtreeEnd(dir));
  }

  // The classic layout puts every entry of a directory on one circle: twenty thousand of them
  // stand hundreds to a pixel of its rim, each many pixels wide. The frame draws the few that
  // show, each node drawn or stood for by a nearer one of its size.
  void ARingOfEntriesIsDrawnAsTheFewItShows() {
    std::string description = "root [";
    for (int f = 0; f < 20000; ++f) description += " { f" + std::to_string(f) + " , #10 }";
    description += " ] ;";
    ConeScene scene;
    ShowDescribedTree(scene, description, "classic");
    LevelOfDetail lod;
    const ViewVolume view = Volume(Fitted(scene.ShownSpheres()), scene);
    lod.Walk(scene, view);
    qInfo("a ring of %d: %d shapes", scene.Count() - 1, static_cast<int>(lod.Items().size()));
    QVERIFY2(lod.Items().size() < 2000, qPrintable(QString::number(lod.Items().size())));
    ShowsEveryNode(scene, view, lod.Items(), 0, scene.Count());
  }

  // The long tail of a directory, its 2000 entries of a few bytes beside one that holds half
  // of it, is one mark of their number and bytes from afar; close to one of them, that one is
  // drawn for itself, and a directory whose tail is opened draws none.
  void LongTailIsOneMarkUntilCloseOrOpened() {
    std::string description = "root [ { big , #1000000 } many [ { head , #20000 }";
    for (int f = 0; f < 2000; ++f) description += " { f" + std::to_string(f) + " , #10 }";
    description += " ] { mid , #300000 } ] ;";
    ConeScene scene;
    ShowDescribedTree(scene, description, "bytes");
    QCOMPARE(scene.Count(), 2005);
    const std::int32_t many = 2;
    QCOMPARE(QByteArray(scene.Node(many)->Info.Name.data(), 4), QByteArray("many"));
    const std::int32_t first_tiny = many + 2;
    LevelOfDetail lod;
    const ViewVolume whole = Volume(Fitted(scene.ShownSpheres()), scene);
    lod.Walk(scene, whole);
    QCOMPARE(static_cast<int>(lod.Tails().size()), 1);
    const LevelOfDetail::Tail& tail = lod.Tails()[0];
    QCOMPARE(tail.dir, many);
    QCOMPARE(tail.count, 2000);
    QCOMPARE(tail.bytes, std::int64_t{20000});
    const auto drawn = [&](std::int32_t i) {
      return std::any_of(lod.Items().begin(), lod.Items().end(),
                         [i](const LevelOfDetail::Item& item) { return item.node == i; });
    };
    QVERIFY(drawn(many + 1));  // head, half of the directory, stands for itself
    for (std::int32_t i = first_tiny; i < scene.SubtreeEnd(many); ++i) QVERIFY(!drawn(i));
    QVERIFY(std::any_of(lod.Items().begin(), lod.Items().end(),
                        [](const LevelOfDetail::Item& item) { return item.tail == 0; }));

    // Close to one of them, it shows as itself.
    const std::int32_t near = first_tiny + 1000;
    const ViewVolume close = Volume(Fitted({scene.Sphere(near)}), scene);
    lod.Walk(scene, close);
    // Of the heap of equal entries there (a pixel or two apart, each hundreds wide), the
    // nearest stands for the others, which it hides.
    QVERIFY(lod.Tails().empty());
    QVERIFY(ShownOrCovered(scene, close, lod.Items(), near));

    // Opened, the tail is no mark at any distance.
    std::vector<std::uint8_t> opened(static_cast<std::size_t>(scene.Count()), 0);
    opened[static_cast<std::size_t>(many)] = 1;
    lod.SetTails(true, &opened);
    lod.Walk(scene, whole);
    QVERIFY(lod.Tails().empty());
  }

  // What holds the bytes frames the picture: a fan of 500 tiny entries around one that holds
  // nearly all of it is left out of the outline a frame is fitted to, and the frame comes
  // closer for it; the root always counts.
  void FrameFollowsTheBytes() {
    std::string description = "root [ { big , #100000000 }";
    for (int f = 0; f < 500; ++f) description += " { t" + std::to_string(f) + " , #1 }";
    description += " ] ;";
    ConeScene scene;
    ShowDescribedTree(scene, description, "sunflower");
    QCOMPARE(scene.Count(), 502);
    const std::vector<QVector4D> all = scene.ShownOutline(0);
    const std::vector<QVector4D> bytes = scene.ShownOutline(0, 0.005);
    QCOMPARE(static_cast<int>(all.size()), 502);
    QCOMPARE(static_cast<int>(bytes.size()), 2);
    QCOMPARE(bytes[0], scene.Sphere(0));
    QCOMPARE(bytes[1], scene.Sphere(1));
    QVERIFY(Fitted(bytes).Distance < Fitted(all).Distance);
    // Asked for the whole of the bytes, only the root is framed.
    QCOMPARE(scene.ShownOutline(0, 1.0).size(), std::size_t{1});
  }

  // A tree too far away to tell its nodes apart shows as one mark, which covers no pixel
  // outside the picture of the tree's bounding sphere and leaves none of its own out.
  void MarkCoversNoMoreThanItsSubtree_data() {
    QTest::addColumn<float>("pixels");
    QTest::newRow("a dot") << 0.6f;
    QTest::newRow("a pixel") << 1.0f;
    QTest::newRow("a mark's most from afar") << 1.5f;
  }
  void MarkCoversNoMoreThanItsSubtree() {
    QFETCH(float, pixels);
    SceneWidget widget;
    widget.resize(400, 300);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    ConeScene& scene = widget.Scene();
    ShowSourceTree(scene, 2000);
    widget.SetLinesShown(true);
    widget.SceneChanged();
    // Looking straight at the root's bounding sphere from where it shows `pixels` wide.
    OrbitCamera& camera = widget.Camera();
    camera.Target = scene.BoundCenter(0);
    const float r = scene.BoundRadius(0);
    camera.Distance = r * std::sqrt(std::pow(widget.Focal() / pixels, 2.0f) + 1);
    widget.CameraChanged();
    QCOMPARE(widget.MarksDrawn(), 1);
    QCOMPARE(widget.DirectoriesDrawn() + widget.FilesDrawn(), 0);
    QCOMPARE(widget.LinePointsDrawn(), 0);
    const QImage frame = widget.GrabFrame();
    const QPointF center = camera.Project(scene.BoundCenter(0), QSizeF(widget.size()));
    int covered = 0;
    for (int y = 0; y < frame.height(); ++y) {
      for (int x = 0; x < frame.width(); ++x) {
        if (IsBackground(frame.pixel(x, y))) continue;
        ++covered;
        // A pixel is covered when its middle is; the sphere's picture may touch a pixel
        // whose middle lies up to a pixel's diagonal farther out.
        const double away = QLineF(center, QPointF(x + 0.5, y + 0.5)).length();
        QVERIFY2(away <= std::max(pixels, 1.0f) + 0.75,
                 qPrintable(QStringLiteral("pixel %1,%2 is %3 away").arg(x).arg(y).arg(away)));
      }
    }
    QVERIFY(covered >= 1);
  }

  // The node under a ray, found by descending the bounding spheres, is the one that trying
  // every shown node finds: from afar, from inside the tree, with subtrees collapsed, turned.
  void PickMatchesTryingEveryNode_data() {
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("distance");  // of the whole tree's fitted distance
    QTest::addColumn<bool>("collapse");
    QTest::addColumn<bool>("turn");
    QTest::newRow("first view") << -35.0f << -18.0f << 1.0f << false << false;
    QTest::newRow("from behind") << 150.0f << 10.0f << 1.0f << false << false;
    QTest::newRow("along the axis") << -90.0f << 0.0f << 0.6f << false << false;
    QTest::newRow("inside the tree") << 20.0f << -40.0f << 0.05f << false << false;
    QTest::newRow("collapsed") << -35.0f << -18.0f << 0.7f << true << false;
    QTest::newRow("turned") << 60.0f << 30.0f << 0.5f << false << true;
    QTest::newRow("collapsed and turned") << -120.0f << -60.0f << 0.3f << true << true;
  }
  void PickMatchesTryingEveryNode() {
    QFETCH(float, yaw);
    QFETCH(float, pitch);
    QFETCH(float, distance);
    QFETCH(bool, collapse);
    QFETCH(bool, turn);
    ConeScene scene;
    ShowSourceTree(scene, 10000);
    QRandomGenerator random(17);
    if (collapse) {
      for (int k = 0; k < 40; ++k) scene.ToggleCollapsed(random.bounded(scene.Count()));
    }
    if (turn) {
      for (int k = 0; k < 10; ++k) scene.ToggleTurning(random.bounded(scene.Count()), 0);
      scene.Advance(1.3);
    }
    OrbitCamera camera = Fitted(scene.ShownSpheres());
    camera.Yaw = yaw;
    camera.Pitch = pitch;
    camera.Distance *= distance;
    const QSizeF view(kView);
    std::vector<std::int32_t> shown;
    for (std::int32_t i = 0; i < scene.Count();
         i = scene.Collapsed(i) ? scene.SubtreeEnd(i) : i + 1) {
      shown.push_back(i);
    }
    int hits = 0;
    for (int k = 0; k < 400; ++k) {
      QVector3D origin;
      QVector3D direction;
      if (k % 2 == 0) {
        camera.Ray(QPointF(random.bounded(view.width()), random.bounded(view.height())), view,
                   origin, direction);
      } else {
        // Straight at a shown node, and so at the many around it.
        origin = camera.Position();
        direction = (scene.Position(shown[random.bounded(static_cast<int>(shown.size()))]) - origin)
                        .normalized();
      }
      const std::int32_t expected = PickByTryingEvery(scene, origin, direction);
      QCOMPARE(Pick(scene, origin, direction), expected);
      hits += expected >= 0 ? 1 : 0;
    }
    QVERIFY2(hits > 200, qPrintable(QString::number(hits)));
  }

  // The view works no more after the camera has stopped: no frame is worked out until
  // something moves, and each move works out one.
  void IdleViewDoesNoWork() {
    ViewWindow form;
    form.ShowTree(SourceTree(20000), DefaultSettings(), QStringLiteral("tree"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SceneWidget& widget = *form.Scene();
    QSignalSpy frames(&widget, &SceneWidget::FrameChanged);
    QTest::qWait(300);
    QCOMPARE(frames.count(), 0);
    widget.setFocus();
    QTest::keyClick(&widget, Qt::Key_Left);
    QCOMPARE(frames.count(), 1);
    QTest::qWait(300);
    QCOMPARE(frames.count(), 1);
  }

  // With a large tree seen whole, a collapsed directory hides its subtree from the walk, and
  // Find flies to a deep node until it shows as itself, not inside a mark.
  void CollapseAndFindInALargeTree() {
    ViewWindow form;
    form.ShowTree(SourceTree(100000), DefaultSettings(), QStringLiteral("tree"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SceneWidget& widget = *form.Scene();
    ConeScene& scene = widget.Scene();
    QVERIFY(widget.DirectoriesDrawn() + widget.FilesDrawn() < scene.Count() / 2);

    const std::int32_t dir = SubtreeOfSize(scene, 1000, 20000);
    scene.ToggleCollapsed(dir);
    widget.SceneChanged();
    for (const LevelOfDetail::Item& item : widget.Drawn()) {
      QVERIFY(item.node <= dir || item.node >= scene.SubtreeEnd(dir));
      if (item.node == dir) QVERIFY(!item.mark);
    }

    const std::int32_t deep = scene.SubtreeEnd(dir) - 1;
    const QString name =
        QString::fromUtf8(scene.Node(deep)->Info.Name.data(),
                          static_cast<qsizetype>(scene.Node(deep)->Info.Name.size()));
    QTest::keyClicks(form.SearchBox, name);
    QTest::keyClick(form.SearchBox, Qt::Key_Return);
    QVERIFY(!scene.Collapsed(dir));
    QTRY_VERIFY((widget.Camera().Target - scene.Position(deep)).length() < 1e-4f);
    const auto& drawn = widget.Drawn();
    QVERIFY(std::any_of(drawn.begin(), drawn.end(), [deep](const LevelOfDetail::Item& item) {
      return item.node == deep && !item.mark;
    }));
    QCOMPARE(widget.NodeAt(widget.WhereShown(deep)), deep);
  }
};

}  // namespace quorbel

QTEST_MAIN(quorbel::LevelOfDetailTest)
#include "levelofdetail_test.moc"
