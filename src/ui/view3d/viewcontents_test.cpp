// What the 3D view tells of a scanned folder, drawn for real under Xvfb: names on the largest
// entries, the list beside the picture with one selection, stepping into a directory and back,
// and the paths of entries.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/view3d/filekinds.h"
#include "ui/view3d/labellayer.h"
#include "ui/view3d/labelplacement.h"
#include "ui/view3d/picturereport.h"
#include "ui/view3d/scenewidget.h"
#include "ui/view3d/treelistmodel.h"
#include "ui/view3d/viewform.h"

namespace quorbel {

namespace {

QPoint Pixel(QPointF p) {
  return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

std::int32_t Named(const ConeScene& scene, const QString& name) {
  const QByteArray wanted = name.toUtf8();
  for (std::int32_t i = 0; i < scene.Count(); ++i) {
    if (scene.Node(i)->Info.Name == std::string_view(wanted.constData(), wanted.size())) return i;
  }
  return -1;
}

// A folder whose first level holds 24 directories "dir01" ... "dir24", dir24 the largest, each
// with a file of its number times 10 KiB and a few small ones, and one empty directory.
class SizedFolder {
 public:
  static constexpr int kDirectories = 24;

  SizedFolder() {
    QDir root(dir_.path());
    for (int k = 1; k <= kDirectories; ++k) {
      const QString name = QStringLiteral("dir%1").arg(k, 2, 10, QLatin1Char('0'));
      root.mkdir(name);
      Write(root.filePath(name + "/big.bin"), k * 10240);
      for (int f = 0; f < 3; ++f)
        Write(root.filePath(name + QStringLiteral("/s%1.txt").arg(f)), 10);
    }
    root.mkdir(QStringLiteral("empty"));
  }
  QString Path() const { return dir_.path(); }
  static QString Name(int k) { return QStringLiteral("dir%1").arg(k, 2, 10, QLatin1Char('0')); }

 private:
  static void Write(const QString& path, qint64 size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.resize(size);
  }
  QTemporaryDir dir_;
};

struct FolderView {
  SizedFolder folder;
  ViewWindow form;
  SceneWidget* scene = form.Scene();
  explicit FolderView(int max_nodes = ViewWindow::kFolderMaxNodes) {
    // The view draws the world's rounded numbers: with 6 decimals the scales of entries of
    // neighbouring sizes stay apart.
    TGenSettings settings = DefaultSettings();
    settings.Precision = 6;
    form.ShowFolder(folder.Path(), settings, max_nodes);
    form.show();
    form.activateWindow();
  }
};

QColor Background() { return QColor::fromRgbF(0.15f, 0.21f, 0.33f); }

}  // namespace

// Takes the URLs that the desktop would be asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void Take(const QUrl& url) { urls << url; }
};

class ViewContentsTest : public QObject {
  Q_OBJECT

 private slots:
  // Labels of 40 x 10 beside a shape of radius 5 at (100, 100), in a 300 x 200 area, after
  // labels already placed at `taken`.
  void PlacementTakesTheFirstFreeSide_data() {
    QTest::addColumn<QList<QRectF>>("taken");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<QRectF>("expected");
    const QRectF right(108, 95, 40, 10);
    const QRectF left(52, 95, 40, 10);
    QTest::newRow("free") << QList<QRectF>{} << false << right;
    QTest::newRow("right taken") << QList<QRectF>{right} << false << left;
    QTest::newRow("both sides taken")
        << QList<QRectF>{QRectF(50, 94, 100, 12)} << false << QRectF(80, 82, 40, 10);
    QTest::newRow("all taken") << QList<QRectF>{QRectF(40, 70, 120, 60)} << false << QRectF();
    QTest::newRow("forced, a line at a time away")
        << QList<QRectF>{QRectF(40, 70, 120, 60)} << true << QRectF(108, 55, 40, 10);
    QTest::newRow("forced over others") << QList<QRectF>{QRectF(40, 0, 120, 200)} << true << right;
  }
  void PlacementTakesTheFirstFreeSide() {
    QFETCH(QList<QRectF>, taken);
    QFETCH(bool, forced);
    QFETCH(QRectF, expected);
    LabelPlacement placement(QRectF(0, 0, 300, 200));
    for (const QRectF& rect : taken) {
      // A shape far off whose label lands exactly on `rect`.
      QVERIFY(
          !placement.Place(rect.center() - QPointF(rect.width() / 2 + 3, 0), 0, rect.size(), true)
               .isEmpty());
    }
    QCOMPARE(placement.Place(QPointF(100, 100), 5, QSizeF(40, 10), forced), expected);
  }

  void PlacementKeepsLabelsInsideAndOffReservedPlaces() {
    LabelPlacement placement(QRectF(0, 0, 300, 200), {QRectF(250, 0, 50, 200)});
    // Right of the shape is reserved; left is free.
    QCOMPARE(placement.Place(QPointF(220, 50), 5, QSizeF(40, 10)), QRectF(172, 45, 40, 10));
    // Beside it would reach past the area's lower edge: half a line higher.
    QCOMPARE(placement.Place(QPointF(2, 198), 1, QSizeF(40, 10)), QRectF(6, 188, 40, 10));
    // A label that must show is moved inside the area.
    QCOMPARE(placement.Place(QPointF(295, 198), 1, QSizeF(40, 10), true), QRectF(260, 190, 40, 10));
  }

  void LargestEntriesAreNamedAtFirstView() {
    FolderView view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    QVERIFY2(view.scene->Ready(), qPrintable(view.scene->Problem()));
    const ConeScene& scene = view.scene->Scene();
    const LabelLayer& layer = *view.form.Labels();
    QTRY_VERIFY(!layer.Labels().empty());
    QVERIFY(layer.LabelOf(0) != nullptr);
    // The fifteen largest of the first level, at least.
    for (int k = SizedFolder::kDirectories; k > SizedFolder::kDirectories - 15; --k) {
      const std::int32_t i = Named(scene, SizedFolder::Name(k));
      QVERIFY2(layer.LabelOf(i) != nullptr, qPrintable(SizedFolder::Name(k)));
      QVERIFY2(layer.LabelOf(i)->text.startsWith(SizedFolder::Name(k)),
               qPrintable(layer.LabelOf(i)->text));
    }
    // A directory with a good part of the whole shows its size beside its name.
    QVERIFY2(layer.LabelOf(Named(scene, SizedFolder::Name(24)))->text.endsWith(" KiB"),
             qPrintable(layer.LabelOf(Named(scene, SizedFolder::Name(24)))->text));
    const std::vector<LabelLayer::Label>& labels = layer.Labels();
    for (std::size_t a = 0; a < labels.size(); ++a) {
      QVERIFY(view.scene->rect().contains(labels[a].rect.toRect()));
      for (std::size_t b = a + 1; b < labels.size(); ++b) {
        QVERIFY2(!labels[a].rect.intersects(labels[b].rect),
                 qPrintable(labels[a].text + " over " + labels[b].text));
      }
    }
    // The names are on the screen: the middle of a label is not the sky.
    const QImage shown = view.scene->grab().toImage();
    const QColor sky = Background();
    for (const LabelLayer::Label& label : labels) {
      int differ = 0;
      const QRect r = label.rect.toRect().adjusted(2, 2, -2, -2);
      for (int x = r.left(); x <= r.right(); x += 2) {
        const QColor seen = shown.pixelColor(x, r.center().y());
        differ += std::abs(seen.red() - sky.red()) + std::abs(seen.blue() - sky.blue()) > 12;
      }
      QVERIFY2(differ > 0, qPrintable(label.text));
    }
  }

  // A folder is laid out by bytes: the shape of the largest entry is the largest of its level,
  // and the empty directory's the smallest.
  void LargestEntryHasTheLargestShape() {
    FolderView view;
    const ConeScene& scene = view.scene->Scene();
    // Both what pointing and labels go by and what is drawn.
    for (const auto size : {&ConeScene::Radius, &ConeScene::Scale}) {
      const float largest = (scene.*size)(Named(scene, SizedFolder::Name(24)));
      const float smallest = (scene.*size)(Named(scene, QStringLiteral("empty")));
      for (int k = 1; k < SizedFolder::kDirectories; ++k) {
        const float r = (scene.*size)(Named(scene, SizedFolder::Name(k)));
        QVERIFY2(r < largest && r > smallest, qPrintable(SizedFolder::Name(k)));
      }
    }
  }

  // A file's kind comes of the last part of its name after a dot, whatever its case; a shared
  // library's version numbers after ".so" do not count.
  void FileKindsGoByTheLastEnding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    const auto row = [](const char* name, FileKind kind) {
      QTest::newRow(name) << QString::fromUtf8(name) << static_cast<int>(kind);
    };
    row("report.pdf", FileKind::kDocument);
    row("photo.JPG", FileKind::kImage);
    row("changelog.gz", FileKind::kArchive);
    row("src.tar.xz", FileKind::kArchive);
    row("main.cpp", FileKind::kCode);
    row("libz.so.1.2.13", FileKind::kLibrary);
    row("libz.so", FileKind::kLibrary);
    row("clip.mp4", FileKind::kMedia);
    row("Makefile", FileKind::kOther);
    row(".bashrc", FileKind::kOther);
    row("archive.", FileKind::kOther);
    row("notes.markdown", FileKind::kOther);
  }
  void FileKindsGoByTheLastEnding() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    const QByteArray bytes = name.toUtf8();
    QCOMPARE(static_cast<int>(KindOf(
                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))),
             kind);
  }

  // The colour box spreads the small files out on the log scale: a 10-byte file is near the
  // start colour in proportion to its size, well on its way on the log scale.
  void FilesColouredBySizeOnEitherScale() {
    FolderView view;
    const ConeScene& scene = view.scene->Scene();
    const std::int32_t small = Named(scene, SizedFolder::Name(24)) + 2;
    QCOMPARE(scene.Node(small)->Info.Size, std::int64_t{10});
    // At first by kind: the text file as a document, big.bin, of no family, in the files' own
    // blue.
    const FileKindStyle& document = KindStyle(FileKind::kDocument);
    QCOMPARE(scene.Color(small),
             QVector3D(document.color[0], document.color[1], document.color[2]));
    QCOMPARE(scene.Color(small - 1).z(), 1.0f);
    view.form.ColorBox->setCurrentIndex(1);
    emit view.form.ColorBox->activated(1);
    const float linear = scene.Color(small).x();
    QVERIFY2(linear > 0.99f, qPrintable(QString::number(linear)));
    emit view.form.ColorBox->activated(2);
    const float log = scene.Color(small).x();
    QVERIFY2(log < 0.85f, qPrintable(QString::number(log)));
    QVERIFY(view.form.Labels()->LegendRect().height() > 40);
  }

  void LabelsFollowCollapseAndZoom() {
    FolderView view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    SceneWidget& widget = *view.scene;
    ConeScene& scene = widget.Scene();
    const LabelLayer& layer = *view.form.Labels();
    const std::int32_t big = Named(scene, SizedFolder::Name(24));
    QVERIFY(layer.LabelOf(big) != nullptr);
    scene.ToggleCollapsed(0);
    widget.SceneChanged();
    QCOMPARE(layer.Labels().size(), std::size_t{1});
    QCOMPARE(layer.Labels()[0].node, 0);
    scene.ToggleCollapsed(0);
    widget.SceneChanged();
    // Close to a directory's file, the file is named too, beside its shape: within a little of
    // its edge, which the camera, looking at the file, sees at its distance.
    widget.FlyTo(big + 1);
    QTRY_VERIFY(layer.LabelOf(big + 1) != nullptr);
    QTest::qWait(1500);  // the flight's end
    QVERIFY(layer.LabelOf(big + 1) != nullptr);
    const qreal edge = scene.Radius(big + 1) * widget.Focal() / widget.Camera().Distance;
    QVERIFY(layer.LabelOf(big + 1)
                ->rect.adjusted(-40 - edge, -40 - edge, 40 + edge, 40 + edge)
                .contains(widget.WhereShown(big + 1)));
  }

  // A folder's small files are one pale mark, named with their count and bytes, once it is
  // more than a dot; a click on it opens it, and the files are drawn one by one.
  void TailMarkIsNamedAndOpensOnAClick() {
    FolderView view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    SceneWidget& widget = *view.scene;
    const std::int32_t big = Named(widget.Scene(), SizedFolder::Name(24));
    widget.FlyTo(big);
    QTest::qWait(1500);
    for (int step = 0; step < 20 && widget.Tails().empty(); ++step) {
      widget.Camera().Zoom(0.8f);
      widget.CameraChanged();
    }
    QVERIFY(!widget.Tails().empty());
    const LevelOfDetail::Tail tail = widget.Tails()[0];
    QVERIFY(tail.count >= 2);
    QVERIFY(static_cast<double>(tail.bytes) <
            LevelOfDetail::kTailShare * tail.count *
                static_cast<double>(widget.Scene().Node(tail.dir)->Info.Size));
    const auto tail_of = [&](std::int32_t dir) {
      for (std::size_t t = 0; t < widget.Tails().size(); ++t) {
        if (widget.Tails()[t].dir == dir) return static_cast<int>(t);
      }
      return -1;
    };
    // Its entries are in it, and are not named for themselves.
    std::int32_t member = -1;
    for (std::int32_t c = tail.dir + 1; c < widget.Scene().SubtreeEnd(tail.dir);
         c = widget.Scene().SubtreeEnd(c)) {
      if (widget.InTail(c)) member = c;
    }
    QVERIFY(member > 0);
    QVERIFY(view.form.Labels()->LabelOf(member) == nullptr);
    const QPointF at = widget.Camera().Project(tail.sphere.toVector3D(), widget.size());
    QCOMPARE(widget.TailAt(at), tail_of(tail.dir));
    QTest::mouseClick(&widget, Qt::LeftButton, {}, Pixel(at));
    QTRY_COMPARE(tail_of(tail.dir), -1);
    QVERIFY(!widget.InTail(member));
  }

  // Folders a stopped scan left unread say so in the details line and the list, where an
  // empty folder reads 0 B, and so do the later names of a hard link; a tree shown anew has
  // neither.
  void FoldersLeftUnreadAndLinksCountedElsewhereAreMarked() {
    FolderView view;
    const ConeScene& scene = view.scene->Scene();
    const std::int32_t unread = Named(scene, SizedFolder::Name(5));
    const std::int32_t empty = Named(scene, QStringLiteral("empty"));
    view.form.MarkNotRead({SizedFolder::Name(5).toStdString(), "no/such/folder"});
    QVERIFY(view.form.NotRead(unread));
    QVERIFY(!view.form.NotRead(empty));
    view.form.Select(unread);
    QVERIFY2(view.form.DetailsText().contains(QStringLiteral("   not read")),
             qPrintable(view.form.DetailsText()));
    view.form.Select(empty);
    QVERIFY2(view.form.DetailsText().contains(QStringLiteral("   0 B")),
             qPrintable(view.form.DetailsText()));
    TreeListModel& model = *view.form.ListModel();
    const QModelIndex row = model.IndexOf(unread);
    QCOMPARE(model.index(row.row(), TreeListModel::kSize, row.parent()).data().toString(),
             QStringLiteral("not read"));
    const std::int32_t linked = Named(scene, SizedFolder::Name(3)) + 2;
    const NameRef name = scene.Node(linked)->Info.Name;
    view.form.MarkCountedElsewhere(
        {SizedFolder::Name(3).toStdString() + "/" + std::string(name.data(), name.size())});
    QVERIFY(view.form.CountedElsewhere(linked));
    QVERIFY(!view.form.CountedElsewhere(linked + 1));
    view.form.Select(linked);
    QVERIFY2(view.form.DetailsText().contains(QStringLiteral("counted at another name")),
             qPrintable(view.form.DetailsText()));
    const QModelIndex file = model.IndexOf(linked);
    QCOMPARE(model.index(file.row(), TreeListModel::kSize, file.parent()).data().toString(),
             QStringLiteral("0 B, linked"));
    // Stepping into its parent's view keeps the mark; a new tree drops it.
    view.form.Enter(Named(scene, SizedFolder::Name(24)));
    view.form.GoTo(0);
    QVERIFY(view.form.NotRead(Named(view.scene->Scene(), SizedFolder::Name(5))));
    QVERIFY(view.form.ShowFolder(view.folder.Path(), DefaultSettings()));
    QVERIFY(!view.form.NotRead(Named(view.scene->Scene(), SizedFolder::Name(5))));
  }

  void ListAndPictureShareOneSelection() {
    FolderView view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    const ConeScene& scene = view.scene->Scene();
    TreeListModel& model = *view.form.ListModel();
    // The first level, largest first.
    const QModelIndex root = model.index(0, 0);
    QCOMPARE(model.rowCount(root), SizedFolder::kDirectories + 1);
    QCOMPARE(model.index(0, TreeListModel::kName, root).data().toString(), SizedFolder::Name(24));
    QCOMPARE(model.index(1, TreeListModel::kName, root).data().toString(), SizedFolder::Name(23));
    QCOMPARE(model.index(SizedFolder::kDirectories, TreeListModel::kName, root).data().toString(),
             QStringLiteral("empty"));
    QCOMPARE(model.index(SizedFolder::kDirectories, TreeListModel::kEntries, root).data(),
             QVariant(QStringLiteral("0")));

    // A row chosen in the list: the node is selected in the picture and flown to.
    const QModelIndex row = model.index(2, 0, root);
    view.form.List->setCurrentIndex(row);
    const std::int32_t chosen = TreeListModel::NodeOf(row);
    QCOMPARE(scene.Node(chosen)->Info.Name, std::string_view("dir22"));
    QCOMPARE(view.form.Selected(), chosen);
    QCOMPARE(view.form.Labels()->Selected(), chosen);
    QVERIFY2(view.form.DetailsText().contains(QStringLiteral("dir22")),
             qPrintable(view.form.DetailsText()));
    QTRY_VERIFY((view.scene->Camera().Target - scene.Position(chosen)).length() < 1e-3f);

    // A click on a shape in the picture selects its row.
    const std::int32_t file = chosen + 1;
    QTest::mouseClick(view.scene, Qt::LeftButton, {}, Pixel(view.scene->WhereShown(file)));
    QCOMPARE(view.form.Selected(), file);
    QCOMPARE(TreeListModel::NodeOf(view.form.List->currentIndex()), file);

    // Find selects in the list too; Enter again goes on to the next match, past the exact one.
    view.form.SearchBox->setText(SizedFolder::Name(3));
    QTest::keyClick(view.form.SearchBox, Qt::Key_Return);
    QCOMPARE(TreeListModel::NodeOf(view.form.List->currentIndex()),
             Named(scene, SizedFolder::Name(3)));
    view.form.SearchBox->setText(QStringLiteral("dir2"));
    QStringList found;
    for (int k = 0; k < 6; ++k) {
      QTest::keyClick(view.form.SearchBox, Qt::Key_Return);
      const std::string_view name = scene.Node(view.form.Selected())->Info.Name;
      found << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    QCOMPARE(found, (QStringList{"dir24", "dir23", "dir22", "dir21", "dir20", "dir24"}));
  }

  void DoubleClickStepsInAndBackspaceReturns() {
    FolderView view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    SceneWidget& widget = *view.scene;
    const std::int32_t big = Named(widget.Scene(), SizedFolder::Name(24));
    QTest::mouseMove(&widget, Pixel(widget.WhereShown(big)));
    const OrbitCamera before = widget.Camera();
    const QString root = QString::fromUtf8(widget.Scene().Node(0)->Info.Name.data(),
                                           widget.Scene().Node(0)->Info.Name.size());
    QTest::mouseDClick(&widget, Qt::LeftButton, {}, Pixel(widget.WhereShown(big)));
    QCOMPARE(view.form.Breadcrumbs(), (QStringList{root, SizedFolder::Name(24)}));
    QCOMPARE(widget.Scene().Node(0)->Info.Name, std::string_view("dir24"));
    // The double click's last release clicked nothing in the new picture: on the new root, a
    // double click's own press and release are no click.
    {
      const QPointF at = widget.WhereShown(0);
      QSignalSpy clicked(&widget, &SceneWidget::Clicked);
      QMouseEvent press(QEvent::MouseButtonDblClick, at, widget.mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&widget, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(&widget, &release);
      QCOMPARE(clicked.count(), 0);
      QVERIFY(!widget.Scene().Collapsed(0));
      // Stepping into the root again changed nothing.
      QCOMPARE(view.form.Breadcrumbs(), (QStringList{root, SizedFolder::Name(24)}));
    }
    // The list had the keys: the click on the picture only brings them back.
    view.form.List->setFocus();
    QTest::mouseClick(&widget, Qt::LeftButton, {}, Pixel(widget.WhereShown(0)));
    QVERIFY(!widget.Scene().Collapsed(0));
    QTest::mouseClick(&widget, Qt::LeftButton, {}, Pixel(widget.WhereShown(0)));
    QVERIFY(widget.Scene().Collapsed(0));
    QCOMPARE(widget.Scene().Count(), 5);
    QCOMPARE(view.form.ListModel()->index(0, 0).data().toString(), SizedFolder::Name(24));
    QVERIFY(view.form.PathOf(1).startsWith(view.folder.Path() + "/dir24/"));

    widget.setFocus();
    QTest::keyClick(&widget, Qt::Key_Backspace);
    QCOMPARE(view.form.Breadcrumbs().size(), 1);
    QCOMPARE(widget.Scene().Count(), SizedFolder::kDirectories * 5 + 2);
    QCOMPARE(widget.Camera().Target, before.Target);
    QCOMPARE(widget.Camera().Distance, before.Distance);
    QCOMPARE(widget.Camera().Yaw, before.Yaw);
    QCOMPARE(widget.Camera().Pitch, before.Pitch);
    // The breadcrumb goes back to a level as it was left, as Backspace does.
    view.form.Enter(big);
    QCOMPARE(view.form.Breadcrumbs().size(), 2);
    view.form.GoTo(0);
    QCOMPARE(view.form.Breadcrumbs().size(), 1);
    QCOMPARE(widget.Camera().Target, before.Target);
    QCOMPARE(widget.Camera().Distance, before.Distance);
    QVERIFY(view.form.Back());
    QVERIFY(view.form.Back());
    QVERIFY(!view.form.Back());

    // In and up again by the keys.
    view.form.Enter(big + 1);  // a file: nothing to step into
    QCOMPARE(view.form.Breadcrumbs().size(), 1);
    view.form.Enter(big);
    QTest::keyClick(&widget, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(view.form.Breadcrumbs().size(), 1);
  }

  void CopyPathPutsTheFullPathOnTheClipboard() {
    FolderView view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    const ConeScene& scene = view.scene->Scene();
    const std::int32_t file = Named(scene, SizedFolder::Name(7)) + 1;
    view.form.CopyPath(file);
    const QString path = QGuiApplication::clipboard()->text();
    const std::string_view name = scene.Node(file)->Info.Name;
    QCOMPARE(path,
             QDir(view.folder.Path())
                 .filePath(SizedFolder::Name(7) + "/" +
                           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
    QVERIFY(QFileInfo::exists(path));
    view.form.CopyPath(0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QDir::cleanPath(view.folder.Path()));
  }

  // Names outside the plain alphabet are shown, found and copied as they are on disk.
  // A folder of known sizes, as a disk has them: one file holding most of it beside a folder
  // of 20,000 tiny files, a skewed nest forty folders deep, and names with blanks and unicode.
  // The picture of it answers where the space goes: the entry with the most bytes covers the
  // most pixels, one with more bytes never far fewer, and each entry of 1% is named with its
  // size.
  void PictureOfAKnownFolderRanksEntriesByBytes() {
    QTemporaryDir dir;
    QDir root(dir.path());
    const auto write = [](const QString& path, qint64 size) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(file.resize(size));
    };
    write(root.filePath(QStringLiteral("big.iso")), 5'000'000);
    root.mkdir(QStringLiteral("many"));
    for (int f = 0; f < 20000; ++f) write(root.filePath(QStringLiteral("many/%1.txt").arg(f)), 20);
    QString nest = QStringLiteral("nest");
    for (int level = 0; level < 40; ++level) {
      root.mkpath(nest);
      write(root.filePath(nest + QStringLiteral("/part")), 20'000);
      nest += QStringLiteral("/d%1").arg(level);
    }
    root.mkdir(QStringLiteral("a b \u00e9t\u00e9"));
    write(root.filePath(QStringLiteral("a b \u00e9t\u00e9/photo.jpg")), 1'200'000);
    ViewWindow form;
    form.ShowFolder(dir.path(), DefaultSettings());
    form.resize(1180, 720);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(form.Scene()->Ready(), qPrintable(form.Scene()->Problem()));
    form.Scene()->FitAll();
    QVERIFY(!form.Scene()->GrabFrame().isNull());
    const QJsonObject report = PictureReport(form).object();
    const QJsonArray coverage = report["coverage"].toArray();
    QCOMPARE(coverage.size(), 4);
    double total = 0;
    for (const QJsonValue& entry : coverage) total += entry["bytes"].toDouble();
    QJsonValue most_bytes = coverage[0];
    QJsonValue most_pixels = coverage[0];
    for (const QJsonValue& entry : coverage) {
      if (entry["bytes"].toDouble() > most_bytes["bytes"].toDouble()) most_bytes = entry;
      if (entry["pixels"].toDouble() > most_pixels["pixels"].toDouble()) most_pixels = entry;
    }
    QCOMPARE(most_pixels["path"].toString(), most_bytes["path"].toString());
    QVERIFY(most_bytes["path"].toString().endsWith(QStringLiteral("/big.iso")));
    for (const QJsonValue& a : coverage) {
      for (const QJsonValue& b : coverage) {
        // Twice the bytes and a tenth of the pixels would read as the smaller one.
        if (a["bytes"].toDouble() > 2 * b["bytes"].toDouble()) {
          QVERIFY2(a["pixels"].toDouble() * 10 > b["pixels"].toDouble(),
                   qPrintable(a["path"].toString() + " and " + b["path"].toString()));
        }
      }
    }
    // Every entry of 1% named, with its size, and no name on the head-up line's corner.
    const QJsonArray labels = report["labels"].toArray();
    for (const QJsonValue& entry : coverage) {
      if (entry["bytes"].toDouble() < 0.01 * total) continue;
      bool named = false;
      for (const QJsonValue& label : labels) {
        named = named || (label["path"] == entry["path"] &&
                          label["text"].toString().contains(QRegularExpression("[KMG]iB$")));
      }
      QVERIFY2(named, qPrintable(entry["path"].toString()));
    }
    // No name stands where the head-up line shows, over the picture's upper left corner: the
    // labels keep off its place, which holds a name of a good length.
    form.HeadUpLine->setText(QStringLiteral("libcublasLt.so.13.0.0.19   516.5 MiB"));
    form.HeadUpLine->adjustSize();
    QVERIFY(form.Labels()->ReservedArea().contains(form.HeadUpLine->geometry()));
    for (const LabelLayer::Label& label : form.Labels()->Labels()) {
      QVERIFY2(!label.rect.intersects(form.Labels()->ReservedArea()), qPrintable(label.text));
    }
  }

  void RealNamesAreShownFoundAndCopied() {
    QTemporaryDir dir;
    const QString theme = QStringLiteral("adwaita-icon-theme");
    const QString file = QStringLiteral("c++ \"n\u00f6tes\" \\1.txt");
    QVERIFY(QDir(dir.path()).mkpath(theme));
    QFile out(QDir(dir.path()).filePath(theme + QLatin1Char('/') + file));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("1234");
    out.close();
    ViewWindow form;
    QVERIFY(form.ShowFolder(dir.path(), DefaultSettings(), ViewWindow::kFolderMaxNodes));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SearchBox->setText(QStringLiteral("N\u00f6TES\" \\1"));
    QTest::keyClick(form.SearchBox, Qt::Key_Return);
    QVERIFY2(form.HeadUpText().startsWith(file + QStringLiteral("   ")),
             qPrintable(form.HeadUpText()));
    const ConeScene& scene = form.Scene()->Scene();
    const std::int32_t found = Named(scene, file);
    QVERIFY(found > 0);
    form.CopyPath(found);
    const QString path = QGuiApplication::clipboard()->text();
    QCOMPARE(path, QDir(dir.path()).filePath(theme + QLatin1Char('/') + file));
    QVERIFY(QFileInfo::exists(path));
  }

  // A name that is not UTF-8 is copied as the bytes it has on disk, a path that opens; a path
  // forty folders deep in the details line leaves the window's width alone.
  void OddNamesAndLongPathsAreKeptWhole() {
    QTemporaryDir dir;
    const QByteArray odd = QFile::encodeName(dir.path()) + "/odd\xe9name";
    {
      std::FILE* raw = std::fopen(odd.constData(), "wb");
      QVERIFY(raw != nullptr);
      std::fputs("12345", raw);
      std::fclose(raw);
    }
    QString deep = QStringLiteral("nest");
    for (int level = 0; level < 40; ++level) deep += QStringLiteral("/folder-number-%1").arg(level);
    QVERIFY(QDir(dir.path()).mkpath(deep));
    QFile leaf(QDir(dir.path()).filePath(deep + QStringLiteral("/leaf.txt")));
    QVERIFY(leaf.open(QIODevice::WriteOnly));
    leaf.write("1");
    leaf.close();
    ViewWindow form;
    QVERIFY(form.ShowFolder(dir.path(), DefaultSettings(), ViewWindow::kFolderMaxNodes));
    form.resize(1180, 720);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const ConeScene& scene = form.Scene()->Scene();
    std::int32_t found = -1;
    for (std::int32_t i = 0; i < scene.Count(); ++i) {
      const NameRef name = scene.Node(i)->Info.Name;
      if (QByteArray(name.data(), static_cast<qsizetype>(name.size())) == "odd\xe9name") found = i;
    }
    QVERIFY(found > 0);
    form.CopyPath(found);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied != nullptr);
    QCOMPARE(copied->data(QStringLiteral("text/plain")), odd);
    QCOMPARE(form.PathBytesOf(found), odd);
    // Opened, it is the file of those bytes that the desktop is given, and its own folder.
    UrlRecorder opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Take");
    form.Open(found);
    form.OpenContainingFolder(found);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(opened.urls.size(), 2);
    const auto on_disk = [](const QUrl& url) {
      const QByteArray encoded = url.toEncoded();
      return encoded.startsWith("file://") ? QByteArray::fromPercentEncoding(encoded.mid(7))
                                           : QByteArray("not a file URL: ") + encoded;
    };
    QCOMPARE(on_disk(opened.urls[0]), odd);
    QCOMPARE(on_disk(opened.urls[1]), QFile::encodeName(dir.path()));

    const int width = form.width();
    const std::int32_t deepest = Named(scene, QStringLiteral("leaf.txt"));
    QVERIFY(deepest > 0);
    form.Select(deepest);
    QVERIFY(form.DetailsText().contains(QStringLiteral("folder-number-39")));
    QApplication::processEvents();
    QCOMPARE(form.width(), width);
  }

  // An export of ncdu opens as a folder does, with the folder's layout.
  void ExportOfNcduIsShown() {
    ViewWindow form;
    QVERIFY(
        form.ShowPath(QStringLiteral(QUORBEL_SOURCE_DIR "/tests/fixtures/import/ncdu-1.18.json"),
                      DefaultSettings()));
    const ConeScene& scene = form.Scene()->Scene();
    QCOMPARE(scene.Count(), 10);
    QVERIFY(Named(scene, QStringLiteral("c++")) > 0);
    QVERIFY(!form.ShowPath(QStringLiteral(QUORBEL_SOURCE_DIR "/tests/fixtures/import/README.json"),
                           DefaultSettings()));
    QVERIFY2(form.StatusText().endsWith(QStringLiteral("README.json: No such file or directory")),
             qPrintable(form.StatusText()));
    QCOMPARE(scene.Count(), 10);
  }

  void FoldedEntriesAreCountedAndCanBeShown() {
    FolderView view(20);
    QVERIFY(QTest::qWaitForWindowExposed(&view.form));
    QVERIFY2(view.form.StatusText().contains(QStringLiteral(" of 122 entries shown; ")),
             qPrintable(view.form.StatusText()));
    QVERIFY(view.form.RescanButton->isVisible());
    view.form.LimitBox->setValue(0);
    QTest::mouseClick(view.form.RescanButton, Qt::LeftButton);
    QCOMPARE(view.scene->Scene().Count(), SizedFolder::kDirectories * 5 + 2);
    QVERIFY2(!view.form.StatusText().contains(QStringLiteral("folded")),
             qPrintable(view.form.StatusText()));
  }

  void KeysReachThePictureFindAndList() {
    FolderView view;
    view.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view.form));
    QTRY_VERIFY(view.scene->hasFocus());
    QTest::keyClick(&view.form, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(view.form.SearchBox->hasFocus());
    QTest::keyClick(view.form.SearchBox, Qt::Key_Escape);
    QVERIFY(view.scene->hasFocus());
    QTest::keyClick(view.scene, Qt::Key_Tab);
    QVERIFY(view.form.List->hasFocus());
    QTest::keyClick(view.form.List, Qt::Key_Tab);
    QVERIFY(view.form.SearchBox->hasFocus());
  }
};

}  // namespace quorbel

QTEST_MAIN(quorbel::ViewContentsTest)
#include "viewcontents_test.moc"
