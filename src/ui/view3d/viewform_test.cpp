// The 3D view drawn for real (under Xvfb with Mesa's software renderer): pixels where the
// layout puts the nodes, the mouse, the formulas of the main window and the command line.
#include "ui/view3d/viewform.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "calc/calc.h"
#include "core/Cone.h"
#include "layout/formulas.h"
#include "layout/layout.h"
#include "layout/layouts.h"
#include "reader/tree_reader.h"
#include "testing/recording_reporter.h"
#include "ui/main.h"
#include "ui/test_support.h"
#include "ui/view3d/nodetext.h"
#include "ui/view3d/scenewidget.h"
#include "ui/view3d/viewcommand.h"

namespace quorbel {

namespace {

const QString kExample = QStringLiteral(QUORBEL_SOURCE_DIR "/examples/input.txt");

TGenSettings ExampleSettings() {
  TGenSettings s = DefaultSettings();
  s.InputName = kExample.toStdString();
  return s;
}

// The example laid out by the core alone, as the world file has it.
std::vector<PlacedNode> ExampleLayout(TreeModel& tree, const TGenSettings& s) {
  RecordingReporter quiet;
  if (!ReadTreeFile(s.InputName, tree, quiet)) return {};
  FormulaSet formulas{};
  if (!AllCompiled(CompileFormulas(FormulaTextsOf(s), formulas))) return {};
  return LayOutTree(tree, Placement(formulas));
}

// Where the world written with `s` puts each node, read back from its text as a browser adds
// it up: a node's "translation 0 y z" (not for the root), its shape's "scale", then for a
// directory with children the cone's "translation x 0 0", in list order.
struct WorldPlace {
  QVector3D position;
  double scale = 0;
};
std::vector<WorldPlace> PlacesInWorld(const TreeModel& tree, const QString& world) {
  QFile file(world);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QStringList words =
      QString::fromLatin1(file.readAll()).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  // The tree starts at the first shape that is not a prototype's declaration.
  qsizetype at = 0;
  while (at + 1 < words.size() && !(words[at] == "DrawDir" && words[at + 1] == "{")) ++at;
  const auto next = [&](const char* item, int numbers) {
    while (at < words.size() && words[at] != QLatin1String(item)) ++at;
    QVector3D v;
    for (int k = 0; k < numbers; ++k) v[k] = words.value(at + 1 + k).toFloat();
    at += 1 + numbers;
    return v;
  };
  std::vector<WorldPlace> places;
  std::vector<std::pair<std::int32_t, float>> open;  // directory, cone X; children left
  std::vector<std::int32_t> left;
  for (const TNode* node = tree.FirstNode; node != nullptr; node = NextNode(node)) {
    while (!left.empty() && left.back() == 0) {
      left.pop_back();
      open.pop_back();
    }
    WorldPlace place;
    if (!open.empty()) {
      const QVector3D local = next("translation", 3);
      const WorldPlace& dir = places[static_cast<std::size_t>(open.back().first)];
      place.position = dir.position + QVector3D(open.back().second, local.y(), local.z());
      --left.back();
    }
    place.scale = next("scale", 3).x();
    places.push_back(place);
    if (node->Kind == kDirectory && node->ChildCount > 0) {
      open.emplace_back(static_cast<std::int32_t>(places.size() - 1), next("translation", 3).x());
      left.push_back(node->ChildCount);
    }
  }
  return places;
}

// The background drawn behind the scene: the world's slate sky overhead.
QColor Background() { return QColor::fromRgbF(0.15f, 0.21f, 0.33f); }

bool IsBackground(const QImage& frame, QPoint p) {
  const QColor seen = frame.pixelColor(p);
  const QColor bg = Background();
  return std::abs(seen.red() - bg.red()) <= 4 && std::abs(seen.green() - bg.green()) <= 4 &&
         std::abs(seen.blue() - bg.blue()) <= 4;
}

// The world's directory orange, shaded: its hue and a strong saturation.
bool IsDirectoryColor(const QColor& c) {
  return c.hsvHue() >= 22 && c.hsvHue() <= 45 && c.hsvSaturationF() > 0.55f && c.valueF() > 0.3f;
}

bool IsFileColor(const QColor& c) {
  return c.hsvHue() >= 225 && c.hsvHue() <= 255 && c.hsvSaturationF() > 0.6f;
}

QPoint Pixel(QPointF p) {
  return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

std::int32_t Named(const ConeScene& scene, const char* name) {
  for (std::int32_t i = 0; i < scene.Count(); ++i) {
    if (scene.Node(i)->Info.Name == name) return i;
  }
  return -1;
}

struct ShownView {
  ViewWindow form;
  SceneWidget* scene = form.Scene();
  explicit ShownView(const TGenSettings& s = ExampleSettings()) {
    form.ShowDescription(s);
    form.show();
  }
};

}  // namespace

class ViewFormTest : public QObject {
  Q_OBJECT

 private slots:
  void RootIsDrawnWhereTheLayoutPutsIt() {
    // With 10 decimals the world's numbers are the layout's, to a float's precision.
    TGenSettings s = ExampleSettings();
    s.Precision = 10;
    ShownView view(s);
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    QVERIFY2(view.scene->Ready(), qPrintable(view.scene->Problem()));
    const ConeScene& scene = view.scene->Scene();
    TreeModel tree;
    const std::vector<PlacedNode> layout = ExampleLayout(tree, s);
    QCOMPARE(scene.Count(), static_cast<std::int32_t>(layout.size()));
    for (std::int32_t i = 0; i < scene.Count(); ++i) {
      const PlacedNode& p = layout[static_cast<std::size_t>(i)];
      const QVector3D laid(static_cast<float>(p.X), static_cast<float>(p.Y),
                           static_cast<float>(p.Z));
      QVERIFY((scene.Position(i) - laid).length() < 1e-5f);
    }
    // Where Qt Quick 3D itself says that the root shows, the camera's own sum agrees.
    QObject* view3d = view.scene->rootObject()->property("view").value<QObject*>();
    QVector3D mapped;
    QVERIFY(QMetaObject::invokeMethod(view3d, "mapFrom3DScene", Q_RETURN_ARG(QVector3D, mapped),
                                      Q_ARG(QVector3D, scene.Position(0))));
    const QPointF root = view.scene->WhereShown(0);
    QVERIFY2(std::abs(mapped.x() - root.x()) < 1 && std::abs(mapped.y() - root.y()) < 1,
             qPrintable(QStringLiteral("Qt %1,%2 view %3,%4")
                            .arg(mapped.x())
                            .arg(mapped.y())
                            .arg(root.x())
                            .arg(root.y())));
    const QImage frame = view.scene->GrabFrame();
    QCOMPARE(frame.size(), view.scene->size());
    QVERIFY2(IsDirectoryColor(frame.pixelColor(Pixel(root))),
             qPrintable(frame.pixelColor(Pixel(root)).name()));
    const QPointF file = view.scene->WhereShown(Named(scene, "guide.html"));
    QVERIFY2(IsFileColor(frame.pixelColor(Pixel(file))),
             qPrintable(frame.pixelColor(Pixel(file)).name()));
    QVERIFY(IsBackground(frame, QPoint(2, 2)));
  }

  // A formula's number beyond what a float holds leaves its nodes out, each standing unseen
  // where its directory does; the rest is drawn, and the status line says what the command
  // line warns of.
  void FormulasBeyondFloatRangeAreToldAndTheRestDrawn_data() {
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("root_drawn");
    QTest::newRow("scale 1e39") << "1e39" << "3" << "SCALE gives" << false;
    QTest::newRow("scale 1e300") << "1e300" << "3" << "SCALE gives" << false;
    QTest::newRow("x exp(709)") << "0.5" << "exp(709)" << "X translation gives" << true;
    QTest::newRow("x beyond from the second level")
        << "0.5" << "3*(1+#1)^200" << "X translation gives" << true;
    QTest::newRow("both") << "0.5+1e39*#1" << "exp(709)" << "SCALE and X translation give" << true;
  }
  void FormulasBeyondFloatRangeAreToldAndTheRestDrawn() {
    QFETCH(QString, scale);
    QFETCH(QString, x);
    QFETCH(QString, function);
    QFETCH(bool, root_drawn);
    TGenSettings s = ExampleSettings();
    s.ScaleText = scale.toStdString();
    s.TransXText = x.toStdString();
    ShownView view(s);
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    QVERIFY2(view.scene->Ready(), qPrintable(view.scene->Problem()));
    const ConeScene& scene = view.scene->Scene();
    QVERIFY(scene.LeftOut() > 0);
    const QString status = view.form.StatusText();
    QVERIFY2(status.startsWith(QStringLiteral("input.txt: ")) &&
                 status.endsWith(QStringLiteral("; %1 of %2 nodes not drawn: %3 numbers "
                                                "beyond a float's range")
                                     .arg(scene.LeftOut())
                                     .arg(scene.Count())
                                     .arg(function)),
             qPrintable(status));
    for (std::int32_t i = 0; i < scene.Count(); ++i) {
      const QVector4D sphere = scene.Sphere(i);
      QVERIFY(std::isfinite(sphere.x()) && std::isfinite(sphere.y()) &&
              std::isfinite(sphere.z()) && std::isfinite(sphere.w()));
    }
    const QImage frame = view.scene->GrabFrame();
    const QPointF root = view.scene->WhereShown(0);
    if (root_drawn) {
      QVERIFY2(IsDirectoryColor(frame.pixelColor(Pixel(root))),
               qPrintable(frame.pixelColor(Pixel(root)).name()));
    }
    QVERIFY(IsBackground(frame, QPoint(2, 2)));
  }

  // The view puts each shape where the world's rounded numbers put it: at Precision 0 the
  // scales below the root are 0 and the places whole numbers, as in the world.
  void ShapesStandWhereTheWorldsNumbersPutThem_data() {
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("layout");
    QTest::newRow("0 decimals") << 0 << "classic";
    QTest::newRow("1 decimal") << 1 << "classic";
    QTest::newRow("0 decimals, sunflower") << 0 << "sunflower";
    QTest::newRow("3 decimals, sunflower") << 3 << "sunflower";
  }
  void ShapesStandWhereTheWorldsNumbersPutThem() {
    QFETCH(int, precision);
    QFETCH(QString, layout);
    ScratchDirectory scratch;
    TGenSettings s = ExampleSettings();
    s.Precision = static_cast<std::uint8_t>(precision);
    ApplyLayout(*FindLayout(layout.toStdString()), s);
    s.OutputName = "world.wrl";
    RecordingReporter quiet;
    QVERIFY(GenerateWorld(s, quiet));
    ShownView view(s);
    const ConeScene& scene = view.scene->Scene();
    const std::vector<WorldPlace> places = PlacesInWorld(*scene.Tree(), "world.wrl");
    QCOMPARE(static_cast<std::int32_t>(places.size()), scene.Count());
    for (std::int32_t i = 0; i < scene.Count(); ++i) {
      const WorldPlace& place = places[static_cast<std::size_t>(i)];
      QVERIFY2((scene.Position(i) - place.position).length() < 1e-4f,
               qPrintable(QStringLiteral("%1 at %2,%3,%4 in the world")
                              .arg(NameText(scene.Node(i)->Info.Name))
                              .arg(place.position.x())
                              .arg(place.position.y())
                              .arg(place.position.z())));
      QCOMPARE(scene.Scale(i), static_cast<float>(place.scale));
    }
    if (precision == 0) QCOMPARE(scene.Scale(1), 0.0f);
  }

  // With "Color Leafs", files go from the start colour at size 0 to the end colour at the
  // largest size, the world's numbers.
  void LeafColoursRunFromStartToEnd() {
    TGenSettings s = ExampleSettings();
    s.ColorLeaf = true;  // white to black, the design's colours
    ShownView view(s);
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    SceneWidget& widget = *view.scene;
    const ConeScene& scene = widget.Scene();
    const std::int32_t largest = Named(scene, "guide.html");
    const std::int32_t small = Named(scene, "Makefile");
    QCOMPARE(scene.Tree()->MaxFileSize, 48210);
    const auto channel = [&](std::int32_t i, double c0, double c1) {
      return static_cast<float>(LeafChannel(c0, c1, scene.Node(i)->Info.Size, 48210));
    };
    QCOMPARE(scene.Color(largest), QVector3D(channel(largest, 255, 0), channel(largest, 255, 0),
                                             channel(largest, 255, 0)));
    QCOMPARE(scene.Color(small),
             QVector3D(channel(small, 255, 0), channel(small, 255, 0), channel(small, 255, 0)));
    const QImage frame = widget.GrabFrame();
    const QColor dark = frame.pixelColor(Pixel(widget.WhereShown(largest)));
    const QColor light = frame.pixelColor(Pixel(widget.WhereShown(small)));
    QVERIFY2(dark.valueF() < 0.2f && dark.hsvSaturationF() < 0.3f, qPrintable(dark.name()));
    QVERIFY2(light.valueF() > 0.6f && light.hsvSaturationF() < 0.3f, qPrintable(light.name()));
  }

  void ClickOnTheRootCollapsesAndExpandsItsSubtree() {
    ShownView view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    SceneWidget& widget = *view.scene;
    const ConeScene& scene = widget.Scene();
    const QImage before = widget.GrabFrame();
    const QPointF root = widget.WhereShown(0);
    const float root_pixels = 6;
    QList<QPoint> children;
    for (std::int32_t i = 1; i < scene.Count(); ++i) {
      const QPointF p = widget.WhereShown(i);
      if (QLineF(p, root).length() > root_pixels * 4) children << Pixel(p);
    }
    QVERIFY(children.size() > 10);
    for (const QPoint& p : children) QVERIFY(!IsBackground(before, p));
    QCOMPARE(widget.DirectoriesDrawn() + widget.FilesDrawn(), scene.Count());

    QTest::mouseClick(&widget, Qt::LeftButton, {}, Pixel(root));
    QVERIFY(scene.Collapsed(0));
    QCOMPARE(widget.DirectoriesDrawn(), 1);
    QCOMPARE(widget.FilesDrawn(), 0);
    QCOMPARE(widget.LinePointsDrawn(), 0);
    const QImage collapsed = widget.GrabFrame();
    for (const QPoint& p : children) {
      QVERIFY2(IsBackground(collapsed, p), qPrintable(collapsed.pixelColor(p).name()));
    }
    QVERIFY(IsDirectoryColor(collapsed.pixelColor(Pixel(root))));

    QTest::mouseClick(&widget, Qt::LeftButton, {}, Pixel(root));
    QVERIFY(!scene.Collapsed(0));
    const QImage again = widget.GrabFrame();
    for (const QPoint& p : children) QCOMPARE(again.pixel(p), before.pixel(p));
  }

  void PointingAtAFileShowsItsNameAndSize() {
    TGenSettings s = ExampleSettings();
    s.SizeUnit = "Byte";
    ShownView view(s);
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    const ConeScene& scene = view.scene->Scene();
    QCOMPARE(view.form.HeadUpText(), QString());
    const QPoint at = Pixel(view.scene->WhereShown(Named(scene, "guide.html")));
    QTest::mouseMove(view.scene, at);
    QTRY_COMPARE(view.form.HeadUpText(), QStringLiteral("guide.html   48210 Byte (47.1 KiB)"));
    QVERIFY(view.form.HeadUpLine->isVisible());
    // Pointing moves nothing and collapses nothing.
    QCOMPARE(view.scene->DirectoriesDrawn() + view.scene->FilesDrawn(), scene.Count());
    QTest::mouseMove(view.scene, QPoint(2, 2));
    QTRY_COMPARE(view.form.HeadUpText(), QString());
  }

  // Dragging turns the camera about the tree and collapses nothing; keys turn and zoom, and
  // Home takes in the whole tree again.
  void DragAndKeysMoveTheCamera() {
    ShownView view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    SceneWidget& widget = *view.scene;
    const OrbitCamera fitted = widget.Camera();
    const QPoint root = Pixel(widget.WhereShown(0));
    QTest::mousePress(&widget, Qt::LeftButton, {}, root);
    for (int step = 1; step <= 5; ++step) {
      QMouseEvent move(QEvent::MouseMove, root + QPoint(10 * step, 0),
                       widget.mapToGlobal(root + QPoint(10 * step, 0)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&widget, &move);
    }
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, root + QPoint(50, 0));
    QVERIFY(!widget.Scene().Collapsed(0));
    QVERIFY(std::abs(widget.Camera().Yaw - fitted.Yaw) > 10);
    QCOMPARE(widget.Camera().Pitch, fitted.Pitch);

    const OrbitCamera dragged = widget.Camera();
    widget.setFocus();
    QTest::keyClick(&widget, Qt::Key_Up);
    QCOMPARE(widget.Camera().Pitch, dragged.Pitch + 5);
    QTest::keyClick(&widget, Qt::Key_Minus);
    QTest::keyClick(&widget, Qt::Key_Minus);
    QVERIFY(widget.Camera().Distance > dragged.Distance * 1.3f);
    QTest::keyClick(&widget, Qt::Key_Home);
    const QRectF inside(QPointF(0, 0), QSizeF(widget.size()));
    QTRY_VERIFY(widget.Camera().Distance < dragged.Distance * 1.3f);
    QTRY_VERIFY([&] {
      for (std::int32_t i = 0; i < widget.Scene().Count(); ++i) {
        if (!inside.contains(widget.WhereShown(i))) return false;
      }
      return true;
    }());
  }

  // With "- Over" for Remove Subtree, coming onto a directory collapses it, as in the world.
  void PointingCollapsesWhenToggledOver() {
    TGenSettings s = ExampleSettings();
    s.ToggleEvent = "isOver";
    ShownView view(s);
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    const ConeScene& scene = view.scene->Scene();
    const std::int32_t src = Named(scene, "src");
    QTest::mouseMove(view.scene, Pixel(view.scene->WhereShown(src)));
    QTRY_VERIFY(scene.Collapsed(src));
    QTest::mouseClick(view.scene, Qt::LeftButton, {}, Pixel(view.scene->WhereShown(src)));
    QVERIFY(scene.Collapsed(src));
  }

  // A click with "Rotate Subtree" ticked turns the subtree about the X axis through the
  // directory, at the rotation speed; a second click stops it.
  void ClickTurnsASubtree() {
    TGenSettings s = ExampleSettings();
    s.Rotate = true;
    s.Dispose = false;
    s.RotateSpeed = 2;
    ShownView view(s);
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    const ConeScene& scene = view.scene->Scene();
    const std::int32_t src = Named(scene, "src");
    const std::int32_t core = Named(scene, "core");
    const QVector3D axis = scene.Position(src);
    const QVector3D rest = scene.Position(core);
    QTest::mouseClick(view.scene, Qt::LeftButton, {}, Pixel(view.scene->WhereShown(src)));
    QVERIFY(scene.Turning(src));
    QVERIFY(!scene.Collapsed(src));
    QTRY_VERIFY(scene.Angle(src) > 0.3);
    QTest::mouseClick(view.scene, Qt::LeftButton, {}, Pixel(view.scene->WhereShown(src)));
    QVERIFY(!scene.Turning(src));
    const double a = scene.Angle(src);
    const QVector3D now = scene.Position(core);
    QCOMPARE(now.x(), rest.x());
    const QVector3D r = rest - axis;
    const QVector3D expected(r.x(), static_cast<float>(std::cos(a) * r.y() - std::sin(a) * r.z()),
                             static_cast<float>(std::sin(a) * r.y() + std::cos(a) * r.z()));
    QVERIFY((now - axis - expected).length() < 1e-4f);
  }

  // Nested turns add up: a turning subtree inside a turning subtree.
  void NestedTurnsCompose() {
    ConeScene scene;
    TreeModel* tree = new TreeModel;
    std::vector<PlacedNode> layout;
    {
      RecordingReporter quiet;
      QVERIFY(ReadTreeFile(kExample.toStdString(), *tree, quiet));
    }
    FormulaSet formulas{};
    const TGenSettings d = DefaultSettings();
    QVERIFY(AllCompiled(CompileFormulas(FormulaTextsOf(d), formulas)));
    ConeScene::Style style;
    style.RotateSpeed = 1;
    scene.SetTree(std::unique_ptr<TreeModel>(tree), formulas, style);
    const std::int32_t src = Named(scene, "src");
    const std::int32_t core = Named(scene, "core");
    const std::int32_t file = Named(scene, "tree.cpp");
    const QVector3D src_at = scene.Position(src);
    const QVector3D core_rest = scene.Position(core) - src_at;
    const QVector3D file_rest = scene.Position(file) - scene.Position(core);
    scene.ToggleTurning(src, 0);
    scene.ToggleTurning(core, 0);
    scene.Advance(0.5);  // both half a radian
    const auto turned = [](QVector3D v, double a) {
      return QVector3D(v.x(), static_cast<float>(std::cos(a) * v.y() - std::sin(a) * v.z()),
                       static_cast<float>(std::sin(a) * v.y() + std::cos(a) * v.z()));
    };
    const QVector3D core_at = src_at + turned(core_rest, 0.5);
    QVERIFY((scene.Position(core) - core_at).length() < 1e-5f);
    QVERIFY((scene.Position(file) - (core_at + turned(file_rest, 1.0))).length() < 1e-5f);
  }

  void FormulaEditOnTheWindowMovesANode() {
    TestProgram program;
    TForm1& form = program.Form1;
    form.EditInput->setText(kExample);
    form.BitBtn6Click();
    QVERIFY(form.ViewForm != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(form.ViewForm.get()));
    SceneWidget& widget = *form.ViewForm->Scene();
    const ConeScene& scene = widget.Scene();
    const std::int32_t docs = Named(scene, "docs");
    QCOMPARE(scene.Position(docs).x(), 3.0f);
    form.EditTransX->setText("5");
    // Nothing moves while the user may still be typing.
    QCOMPARE(scene.Position(docs).x(), 3.0f);
    QTRY_COMPARE_WITH_TIMEOUT(scene.Position(docs).x(), 5.0f, 2000);
    const QImage frame = widget.GrabFrame();
    QVERIFY(IsDirectoryColor(frame.pixelColor(Pixel(widget.WhereShown(docs)))));
    QCOMPARE(form.ViewForm->StatusText(), QStringLiteral("Laid out with the formulas as edited."));
    QCOMPARE(program.runner.shown, QStringList());
  }

  void FaultyFormulaChangesNothing_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::newRow("scale") << "EditScale"
                           << "0.8/("
                           << "Function SCALE is not correct.";
    QTest::newRow("x") << "EditTransX"
                       << "3)"
                       << "Function X translation is not correct.";
    QTest::newRow("y") << "EditTransY"
                       << "sin("
                       << "Function Y translation is not correct.";
    QTest::newRow("z") << "EditTransZ"
                       << "SIN(1)"
                       << "Function Z translation is not correct.";
    QTest::newRow("overflow") << "EditTransY"
                              << "exp(1000)"
                              << "Floating point overflow in Y translation";
  }
  void FaultyFormulaChangesNothing() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, status);
    TestProgram program;
    TForm1& form = program.Form1;
    form.EditInput->setText(kExample);
    form.BitBtn6Click();
    QVERIFY(QTest::qWaitForWindowExposed(form.ViewForm.get()));
    SceneWidget& widget = *form.ViewForm->Scene();
    const ConeScene& scene = widget.Scene();
    std::vector<QVector3D> before;
    for (std::int32_t i = 0; i < scene.Count(); ++i) before.push_back(scene.Position(i));
    const QImage frame = widget.GrabFrame();
    form.findChild<QLineEdit*>(box)->setText(text);
    QTRY_COMPARE_WITH_TIMEOUT(form.ViewForm->StatusText(), status, 2000);
    for (std::int32_t i = 0; i < scene.Count(); ++i) {
      QCOMPARE(scene.Position(i), before[static_cast<std::size_t>(i)]);
    }
    QCOMPARE(widget.GrabFrame(), frame);
    QCOMPARE(program.runner.shown, QStringList());
  }

  // Generate brings the view up to date with the description as it now reads.
  void GenerateRefreshesTheView() {
    TestProgram program;
    TForm1& form = program.Form1;
    QFile file("tree.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("r [ { a , #1 } ] ;");
    file.close();
    form.EditInput->setText("tree.txt");
    form.BitBtn6Click();
    QCOMPARE(form.ViewForm->Scene()->Scene().Count(), 2);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("r [ { a , #1 } d [ { b , #2 } ] ] ;");
    file.close();
    form.RunGeneration = [](const TGenSettings&, Reporter&) { return true; };
    form.BitBtn1Click();
    QCOMPARE(form.ViewForm->Scene()->Scene().Count(), 4);
  }

  void SearchFliesToANodeAndShowsIt() {
    ShownView view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    SceneWidget& widget = *view.scene;
    const ConeScene& scene = widget.Scene();
    const std::int32_t src = Named(scene, "src");
    const std::int32_t target = Named(scene, "window.h");
    QTest::mouseClick(&widget, Qt::LeftButton, {}, Pixel(widget.WhereShown(src)));
    QVERIFY(scene.Hidden(target));
    QTest::keyClicks(view.form.SearchBox, "WINDOW.H");
    QTest::keyClick(view.form.SearchBox, Qt::Key_Return);
    QVERIFY(!scene.Hidden(target));
    QTRY_VERIFY((widget.Camera().Target - scene.Position(target)).length() < 1e-4f);
    QCOMPARE(view.form.HeadUpText(), QStringLiteral("window.h   3120 (3.0 KiB)"));
    const QPointF shown = widget.WhereShown(target);
    QVERIFY(std::abs(shown.x() - widget.width() / 2.0) < 1);
    QVERIFY(IsFileColor(widget.GrabFrame().pixelColor(Pixel(shown))));
    view.form.SearchBox->setText("nosuch");
    QTest::keyClick(view.form.SearchBox, Qt::Key_Return);
    QCOMPARE(view.form.StatusText(), QStringLiteral("No directory or file is called \"nosuch\"."));
  }

  void CommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("problem");
    using K = ProgramCommand::Kind;
    QTest::newRow("window") << QStringList{} << int(K::kWindow) << "";
    QTest::newRow("view") << QStringList{"--view", "a.txt"} << int(K::kView) << "";
    QTest::newRow("picture") << QStringList{"--screenshot", "x.png", "--view", "d"} << int(K::kView)
                             << "";
    QTest::newRow("help") << QStringList{"--help"} << int(K::kHelp) << "";
    QTest::newRow("unknown") << QStringList{"--fly"} << int(K::kBad) << "unknown option '--fly'";
    QTest::newRow("stray") << QStringList{"a.txt"} << int(K::kBad) << "unexpected argument a.txt";
    QTest::newRow("folder to choose") << QStringList{"--view"} << int(K::kView) << "";
    QTest::newRow("picture of nothing") << QStringList{"--screenshot", "x.png", "--view"}
                                        << int(K::kBad) << "--screenshot needs --view PATH";
    QTest::newRow("no picture") << QStringList{"--view", "d", "--screenshot"} << int(K::kBad)
                                << "--screenshot needs a value";
    QTest::newRow("twice") << QStringList{"--view", "a", "--view", "b"} << int(K::kBad)
                           << "--view given twice";
    QTest::newRow("picture alone")
        << QStringList{"--screenshot", "x.png"} << int(K::kBad) << "--screenshot needs --view PATH";
    QTest::newRow("limit and layout")
        << QStringList{"--view", "d", "--max-nodes", "0", "--layout", "classic"} << int(K::kView)
        << "";
    QTest::newRow("limit not a number")
        << QStringList{"--view", "d", "--max-nodes", "many"} << int(K::kBad)
        << "--max-nodes takes a whole number from 0 (all) up, not many";
    QTest::newRow("limit below 0")
        << QStringList{"--view", "d", "--max-nodes", "-5"} << int(K::kBad)
        << "--max-nodes takes a whole number from 0 (all) up, not -5";
    QTest::newRow("layout twice") << QStringList{"--view", "d", "--layout", "a", "--layout", "b"}
                                  << int(K::kBad) << "--layout given twice";
    QTest::newRow("limit without view")
        << QStringList{"--max-nodes", "5"} << int(K::kBad) << "--max-nodes needs --view";
    // The words as conetree reads its own.
    QTest::newRow("view=") << QStringList{"--view=a.txt"} << int(K::kView) << "";
    QTest::newRow("abbreviated") << QStringList{"--vi", "a.txt", "--lay=sized"} << int(K::kView)
                                 << "";
    QTest::newRow("version") << QStringList{"--version"} << int(K::kVersion) << "";
    QTest::newRow("-V") << QStringList{"-V"} << int(K::kVersion) << "";
    QTest::newRow("ambiguous") << QStringList{"--v", "a.txt"} << int(K::kBad)
                               << "ambiguous option '--v' (--version or --view)";
    QTest::newRow("after --") << QStringList{"--", "--view"} << int(K::kBad)
                              << "unexpected argument --view";
    QTest::newRow("flag with a value")
        << QStringList{"--help=me"} << int(K::kBad) << "--help takes no value";
  }
  void CommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(QString, problem);
    const ProgramCommand command = ParseProgramCommand(QStringList{"quorbel"} + arguments);
    QCOMPARE(int(command.kind), kind);
    QCOMPARE(command.problem, problem);
    if (command.kind == ProgramCommand::Kind::kView && arguments.size() > 1) {
      QVERIFY(command.path == "a.txt" || command.path == "d");
    }
  }

  // The program itself: one picture of the example, and refusals.
  void ScreenshotOfTheExample() {
    QTemporaryDir dir;
    const QString png = dir.filePath("x.png");
    QProcess quorbel;
    quorbel.start(QStringLiteral(QUORBEL_BINARY_DIR "/bin/quorbel"),
                  {"--view", kExample, "--screenshot", png});
    QVERIFY(quorbel.waitForFinished(60000));
    QCOMPARE(quorbel.exitCode(), 0);
    QImage picture(png);
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() >= 400 && picture.height() >= 300);
    int orange = 0;
    int blue = 0;
    QSet<QRgb> colors;
    for (int y = 0; y < picture.height(); y += 2) {
      for (int x = 0; x < picture.width(); x += 2) {
        const QColor c = picture.pixelColor(x, y);
        colors.insert(c.rgb());
        orange += IsDirectoryColor(c) ? 1 : 0;
        blue += IsFileColor(c) ? 1 : 0;
      }
    }
    QVERIFY2(orange > 200 && blue > 50 && colors.size() > 100,
             qPrintable(QStringLiteral("%1 %2 %3").arg(orange).arg(blue).arg(colors.size())));
  }

  void CommandLineRefusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("stray") << QStringList{"tree.txt"} << kUsageStatus
                           << "quorbel: unexpected argument tree.txt\nUsage: quorbel";
    QTest::newRow("missing") << QStringList{"--view", "nosuch.txt", "--screenshot", "x.png"} << 1
                             << "quorbel: nosuch.txt: No such file or directory\n";
    QTest::newRow("no display to draw on")
        << QStringList{"-platform",    "offscreen",
                       "--view",       QUORBEL_SOURCE_DIR "/examples/input.txt",
                       "--screenshot", "x.png"}
        << kPlatformStatus << "quorbel: the offscreen platform cannot draw the 3D view";
    QTest::newRow("picture of an unknown type")
        << QStringList{"--view", QUORBEL_SOURCE_DIR "/examples/input.txt", "--screenshot", "x.xyz"}
        << kUsageStatus << "quorbel: cannot write a picture as \"x.xyz\"";
    QTest::newRow("no such layout")
        << QStringList{"--view",       QUORBEL_SOURCE_DIR "/examples/input.txt",
                       "--layout",     "spiral",
                       "--screenshot", "x.png"}
        << 1 << "quorbel: There is no layout \"spiral\"; there are classic, ";
  }
  void CommandLineRefusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QProcess quorbel;
    quorbel.setWorkingDirectory(dir.path());
    quorbel.start(QStringLiteral(QUORBEL_BINARY_DIR "/bin/quorbel"), arguments);
    QVERIFY(quorbel.waitForFinished(60000));
    QCOMPARE(quorbel.exitCode(), status);
    const QString err = QString::fromLocal8Bit(quorbel.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(!QFile::exists(dir.filePath("x.png")));
  }
};

}  // namespace quorbel

QTEST_MAIN(quorbel::ViewFormTest)
#include "viewform_test.moc"
