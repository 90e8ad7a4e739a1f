// Figures of the 3D view on generated trees of 10,000 to 1,000,000 nodes of three shapes (the
// tests' source tree, bench/run-bench's dense one, and one of uneven depth), drawn under
// Xvfb by Mesa's software renderer: time to the first frame once the tree is read, frames per
// second while orbiting and the shapes, dots and marks drawn in each, the time to find the node
// under the pointer, and the peak memory that the view takes per node beyond the tree read;
// and beside them the time view3dscene takes to its first frame of the 10,000 nodes' world.
// Starts Xvfb itself when no display is given, so that `make bench` runs it as it runs the
// others.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "reader/tree_reader.h"
#include "scan/folder_scan.h"
#include "testing/source_tree_description.h"
#include "ui/view3d/labellayer.h"
#include "ui/view3d/scenewidget.h"
#include "ui/view3d/treelistmodel.h"
#include "ui/view3d/viewform.h"

namespace quorbel {
namespace {

// Set once the program runs under its own Xvfb, for itself and the children it starts.
constexpr const char* kXvfbMark = "QUORBEL_VIEW_BENCH_XVFB";

// Peak resident memory of this process so far, in bytes (VmHWM), or 0.
double PeakBytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
  }
  return 0;
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Processor time of this process's every thread so far, in milliseconds: on a shared machine a
// steadier measure of the work a frame takes than the time it waits for its turn.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// Every aim printed, so that "every aim met" says what the lines above it say.
class Aims {
 public:
  const char* operator()(bool met) {
    all_met_ = all_met_ && met;
    return Verdict(met);
  }
  bool AllMet() const { return all_met_; }

 private:
  bool all_met_ = true;
};

// A tree of `n` nodes of uneven depth, the same every run: each directory has from none to
// 30 entries, and each entry is a directory with a chance that falls with its depth, so that
// some branches end at once and others go twenty levels down.
std::string UnevenDescription(int n) {
  QRandomGenerator random(11);
  std::string text;
  int made = 0;
  int serial = 0;
  std::vector<int> left;  // entries still to write in each open directory
  text += "uneven [\n";
  ++made;
  left.push_back(30);
  while (!left.empty()) {
    if (left.back() == 0 || made >= n) {
      left.pop_back();
      text += "]\n";
      continue;
    }
    --left.back();
    ++made;
    const int depth = static_cast<int>(left.size());
    const bool directory = depth < 20 && random.bounded(100) < 40 - 2 * depth;
    const std::string name = (directory ? "d" : "f") + std::to_string(++serial);
    if (directory) {
      text += name + " [\n";
      left.push_back(static_cast<int>(random.bounded(31)));
    } else {
      text += "{ " + name + " , #" + std::to_string(random.bounded(1000000)) + " }\n";
    }
  }
  return text + ";\n";
}

// One size in a process of its own, so that each first frame is a cold one: the QML engine
// and the shaders are made anew, as when a user opens the view. Prints one line of figures.
int MeasureOne(const QString& description) {
  const double before_read = PeakBytes();
  QElapsedTimer read;
  read.start();
  auto tree = std::make_unique<TreeModel>();
  struct : Reporter {
    void ReportError(const std::string& a, const std::string& b, TButtonKind) override {
      std::fprintf(stderr, "%s %s\n", a.c_str(), b.c_str());
    }
  } reporter;
  if (!ReadTreeFile(description.toStdString(), *tree, reporter)) return 1;
  const double read_ms = Ms(read);
  const auto nodes = static_cast<long>(tree->NodeCount());
  const double after_read = PeakBytes();

  // From here to the first frame drawn in the window: the QML scene made, the tree laid out
  // and handed to it, the window shown, the shaders made and the frame drawn.
  QElapsedTimer first;
  first.start();
  ViewWindow form;
  const double form_ms = Ms(first);
  if (!form.ShowTree(std::move(tree), DefaultSettings(), description)) {
    std::fprintf(stderr, "%s\n", qPrintable(form.StatusText()));
    return 1;
  }
  const double tree_ms = Ms(first);
  SceneWidget& scene = *form.Scene();
  int frames = 0;
  QQuickWindow* window = scene.quickWindow();
  QObject::connect(window, &QQuickWindow::afterRendering, &scene, [&] { ++frames; });
  form.show();
  while (frames == 0 && first.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  const double first_ms = Ms(first);
  if (frames == 0) return 1;
  if (qEnvironmentVariableIsSet("QUORBEL_VIEW_BENCH_STEPS")) {
    std::fprintf(stderr, "form %.1f, tree %.1f, window and frame %.1f ms\n", form_ms,
                 tree_ms - form_ms, first_ms - tree_ms);
  }

  // Orbiting: each frame drawn turns the camera on for the next, once round the tree, so that
  // every size is measured over the same views.
  constexpr int kOrbitFrames = 120;
  frames = 0;
  double drawn = 0;
  double refill_ms = 0;
  const double orbit_cpu = CpuMs();
  QElapsedTimer orbit;
  orbit.start();
  for (int turn = 0; turn < kOrbitFrames && orbit.elapsed() < 120000; ++turn) {
    scene.Camera().Orbit(360.0f / kOrbitFrames, 0);
    QElapsedTimer refill;
    refill.start();
    scene.CameraChanged();
    refill_ms += Ms(refill);
    drawn += scene.DirectoriesDrawn() + scene.FilesDrawn() + scene.MarksDrawn();
    const int before = frames;
    while (frames == before && orbit.elapsed() < 120000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }
  const double fps = frames / (Ms(orbit) / 1000);
  drawn /= kOrbitFrames;

  // The names over the picture: choosing and placing them on each of the orbit's views,
  // then the frames of another orbit with the names and without, as the user sees them.
  QElapsedTimer labels;
  labels.start();
  for (int turn = 0; turn < kOrbitFrames; ++turn) {
    scene.Camera().Orbit(360.0f / kOrbitFrames, 0);
    form.Labels()->Relabel();
  }
  const double label_ms = Ms(labels) / kOrbitFrames;
  const std::size_t placed = form.Labels()->Labels().size();
  const auto orbit_fps = [&] {
    frames = 0;
    QElapsedTimer t;
    t.start();
    for (int turn = 0; turn < kOrbitFrames / 2 && t.elapsed() < 60000; ++turn) {
      scene.Camera().Orbit(720.0f / kOrbitFrames, 0);
      scene.CameraChanged();
      const int before = frames;
      while (frames == before && t.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
      }
    }
    return frames / (Ms(t) / 1000);
  };
  const double with_labels = orbit_fps();
  form.Labels()->hide();
  const double without_labels = orbit_fps();
  form.Labels()->show();
  // A row chosen in the list: the selection, the path revealed and the glide begun.
  const std::int32_t deepest = scene.Scene().Count() - 1;
  QElapsedTimer select;
  select.start();
  form.Select(deepest, true);
  const double select_ms = Ms(select);
  // The list of a tree shown anew, down to its first level's rows.
  QElapsedTimer list;
  list.start();
  TreeListModel model;
  model.SetScene(&scene.Scene());
  const QModelIndex root = model.index(0, 0);
  for (int row = 0; row < model.rowCount(root); ++row) model.index(row, 0, root).data();
  const double list_ms = Ms(list);
  std::fprintf(stderr,
               "%ld nodes: labels chosen in %.2f ms a frame (%zu placed); orbiting %.1f frames/s "
               "with them, %.1f without (%.2f times); a row selected and the glide begun %.2f "
               "ms; the list's first level %.2f ms\n",
               nodes, label_ms, placed, with_labels, without_labels,
               without_labels > 0 ? with_labels / without_labels : 0.0, select_ms, list_ms);
  if (qEnvironmentVariableIsSet("QUORBEL_VIEW_BENCH_STEPS")) {
    std::fprintf(stderr,
                 "orbiting: %.1f ms a frame to work out what to draw, %.1f ms of processor time "
                 "a frame in all\n",
                 refill_ms / kOrbitFrames, (CpuMs() - orbit_cpu) / kOrbitFrames);
  }

  // Pointing: the node under 1,000 pixels spread over the view.
  QRandomGenerator random(7);
  QElapsedTimer pick;
  double worst = 0;
  pick.start();
  constexpr int kPicks = 1000;
  int hits = 0;
  for (int k = 0; k < kPicks; ++k) {
    QElapsedTimer one;
    one.start();
    const QPointF at(random.bounded(scene.width()), random.bounded(scene.height()));
    hits += scene.NodeAt(at) >= 0 ? 1 : 0;
    worst = std::max(worst, Ms(one));
  }
  const double pick_ms = Ms(pick) / kPicks;
  // The view's peak, before a second tree is read beside the first.
  const double view_bytes = (PeakBytes() - after_read) / static_cast<double>(nodes);
  const double total_bytes = (PeakBytes() - before_read) / static_cast<double>(nodes);

  // The view already open, as after a Generate: the tree read again and shown anew, to its
  // first frame.
  auto again = std::make_unique<TreeModel>();
  if (!ReadTreeFile(description.toStdString(), *again, reporter)) return 1;
  QElapsedTimer warm;
  warm.start();
  frames = 0;
  if (!form.ShowTree(std::move(again), DefaultSettings(), description + "#2")) return 1;
  while (frames == 0 && warm.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  const double warm_ms = Ms(warm);

  std::printf("%ld %.1f %.1f %.2f %.3f %.3f %d %.1f %.0f %.1f %.1f\n", nodes, read_ms, first_ms,
              fps, pick_ms, worst, hits, warm_ms, drawn, view_bytes, total_bytes);
  return 0;
}

struct Figures {
  long nodes = 0;
  double read_ms = 0, first_ms = 0, fps = 0, pick_ms = 0, pick_worst_ms = 0;
  int hits = 0;
  double warm_ms = 0;
  double drawn = 0;        // shapes, dots and marks in a frame while orbiting
  double view_bytes = 0;   // peak memory per node beyond the tree read
  double total_bytes = 0;  // peak memory per node, the tree read and the window too
};

bool RunChild(const QString& self, const QString& description, Figures& f) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(self, {"--one", description});
  if (!child.waitForFinished(600000) || child.exitCode() != 0) return false;
  const QStringList v = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
  if (v.size() < 11) return false;
  f = {v[0].toLong(),   v[1].toDouble(),           v[2].toDouble(),
       v[3].toDouble(), v[4].toDouble(),           v[5].toDouble(),
       v[6].toInt(),    v[7].toDouble(),           v[8].toDouble(),
       v[9].toDouble(), v[10].trimmed().toDouble()};
  return true;
}

// Wall time of a program to its end, in milliseconds, or -1.
double TimeProgram(const QString& program, const QStringList& arguments, const QString& dir) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer t;
  t.start();
  p.start(program, arguments);
  if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    return -1;
  }
  return Ms(t);
}

// The machine's load average over the last minute, or 0: on a shared machine each figure
// means little without it.
double LoadAverage() {
  QFile loadavg("/proc/loadavg");
  if (!loadavg.open(QIODevice::ReadOnly)) return 0;
  return loadavg.readAll().split(' ').value(0).toDouble();
}

int MeasureAll(const QString& self) {
  QTemporaryDir dir;
  std::printf("3D view on %d cores (load average %.1f), Xvfb with Mesa's software renderer\n",
              QThread::idealThreadCount(), LoadAverage());
  std::printf("first frame: a new window once the tree is read; open: the view already open\n");
  std::printf("%9s %9s %13s %9s %10s %8s %9s %14s %11s %12s %5s  %s\n", "nodes", "read ms",
              "1st frame ms", "open ms", "orbit fps", "drawn", "pick ms", "pick worst ms",
              "view B/node", "total B/node", "load", "tree");
  Aims aim;
  // Each tree shape: the generated source tree of the tests; bench/run-bench's, ten folders a
  // level with 90 files in each last one, where the cones stack densest; and one of uneven
  // depth.
  const QString make_description = QStringLiteral(QUORBEL_BINARY_DIR "/bin/make_description");
  struct Shape {
    const char* name;
    int nodes;
  };
  const Shape shapes[] = {{"source", 10000},  {"source", 100000}, {"source", 1000000},
                          {"dense", 100000},  {"dense", 1000000}, {"uneven", 1000000}};
  std::vector<Figures> figures;
  for (const Shape& shape : shapes) {
    const QString description =
        dir.filePath(QStringLiteral("%1%2.txt").arg(QLatin1String(shape.name)).arg(shape.nodes));
    const std::string name = shape.name;
    if (name == "dense") {
      QProcess generator;
      generator.setStandardOutputFile(description);
      generator.start(make_description, {QString::number(shape.nodes)});
      if (!generator.waitForFinished(600000) || generator.exitCode() != 0) {
        std::fprintf(stderr, "view_bench: %s failed\n", qPrintable(make_description));
        return 1;
      }
    } else {
      QFile file(description);
      if (!file.open(QIODevice::WriteOnly)) return 1;
      file.write(QByteArray::fromStdString(name == "source"
                                               ? testing_support::SourceTreeDescription(shape.nodes)
                                               : UnevenDescription(shape.nodes)));
      file.close();
    }
    Figures f;
    const double load = LoadAverage();
    if (!RunChild(self, description, f)) {
      std::fprintf(stderr, "view_bench: the view of %s failed\n", qPrintable(description));
      return 1;
    }
    figures.push_back(f);
    std::printf("%9ld %9.1f %13.1f %9.1f %10.2f %8.0f %9.3f %14.3f %11.0f %12.0f %5.1f  %s\n",
                f.nodes, f.read_ms, f.first_ms, f.warm_ms, f.fps, f.drawn, f.pick_ms,
                f.pick_worst_ms, f.view_bytes, f.total_bytes, load, shape.name);
    std::fflush(stdout);
  }
  const Figures& small = figures[0];
  const Figures& big = figures[1];
  std::printf("aims: source 10,000 first frame <= 500 ms %s; >= 10 fps %s\n",
              aim(small.first_ms <= 500), aim(small.fps >= 10));
  std::printf("      source 100,000 >= 30 fps %s\n", aim(big.fps >= 30));
  for (std::size_t k = 0; k < std::size(shapes); ++k) {
    if (shapes[k].nodes != 1000000) continue;
    const Figures& huge = figures[k];
    std::printf(
        "      %s %ld first frame <= 3000 ms %s; >= 15 fps %s; pick <= 2 ms %s, worst <= "
        "10 ms %s; view <= 250 B/node %s\n",
        shapes[k].name, huge.nodes, aim(huge.first_ms <= 3000), aim(huge.fps >= 15),
        aim(huge.pick_ms <= 2), aim(huge.pick_worst_ms <= 10), aim(huge.view_bytes <= 250));
  }

  // The same 10,000 nodes as a world, in view3dscene, against the whole quorbel program.
  const QString bin = QStringLiteral(QUORBEL_BINARY_DIR "/bin");
  const QString description = dir.filePath("source10000.txt");
  if (TimeProgram(bin + "/conetree", {description, "-o", "world.wrl"}, dir.path()) < 0) {
    std::fprintf(stderr, "view_bench: conetree failed\n");
    return 1;
  }
  const double quorbel_ms = TimeProgram(
      bin + "/quorbel", {"--view", description, "--screenshot", "quorbel.png"}, dir.path());
  const double v3d_ms =
      TimeProgram("view3dscene", {"--screenshot", "0", "view3dscene.png", "world.wrl"}, dir.path());
  std::printf(
      "10,000 nodes, whole program to its first frame saved: quorbel --view %.0f ms, "
      "view3dscene %.0f ms\n",
      quorbel_ms, v3d_ms);
  if (v3d_ms > 0 && quorbel_ms > 0) {
    std::printf("view3dscene / view first frame: %.0fx (aim 100x %s); / whole quorbel: %.1fx\n",
                v3d_ms / small.first_ms, aim(v3d_ms / small.first_ms >= 100),
                v3d_ms / quorbel_ms);
  } else {
    std::printf("view3dscene or quorbel failed to draw the world\n");
  }

  // A real tree: /usr, every entry, the whole program against du on the same warm cache.
  const QString real = QStringLiteral("/usr");
  if (QFileInfo(real).isDir()) {
    // Its description read by the view as the generated trees are, for the same figures.
    ScanOptions options;
    options.dir = real.toStdString();
    options.max_nodes = 0;
    const QString scanned = dir.filePath("usr.txt");
    QFile file(scanned);
    Figures f;
    const double row_load = LoadAverage();
    if (file.open(QIODevice::WriteOnly) &&
        file.write(QByteArray::fromStdString(ScanToDescription(options).description)) > 0 &&
        (file.close(), RunChild(self, scanned, f))) {
      std::printf("%9ld %9.1f %13.1f %9.1f %10.2f %8.0f %9.3f %14.3f %11.0f %12.0f %5.1f  %s\n",
                  f.nodes, f.read_ms, f.first_ms, f.warm_ms, f.fps, f.drawn, f.pick_ms,
                  f.pick_worst_ms, f.view_bytes, f.total_bytes, row_load, qPrintable(real));
      std::printf("      %s first frame <= 3000 ms %s; >= 15 fps %s; pick <= 2 ms %s, worst <= "
                  "10 ms %s\n",
                  qPrintable(real), aim(f.first_ms <= 3000), aim(f.fps >= 15),
                  aim(f.pick_ms <= 2), aim(f.pick_worst_ms <= 10));
    } else {
      std::printf("the view of %s failed\n", qPrintable(real));
    }
    TimeProgram("du", {"-s", real}, dir.path());  // warms the cache for both
    const double du_ms = TimeProgram("du", {"-s", real}, dir.path());
    const double load = LoadAverage();
    const double view_ms =
        TimeProgram(bin + "/quorbel",
                    {"--view", real, "--max-nodes", "0", "--screenshot", "usr.png"}, dir.path());
    if (du_ms > 0 && view_ms > 0) {
      std::printf(
          "%s, every entry: quorbel --view --screenshot %.0f ms, du -s %.0f ms: %.1fx "
          "(aim 3x %s; load %.1f)\n",
          qPrintable(real), view_ms, du_ms, view_ms / du_ms, aim(view_ms <= 3 * du_ms), load);
    } else {
      std::printf("quorbel or du failed on %s\n", qPrintable(real));
    }
  }
  std::printf("%s\n", aim.AllMet() ? "every aim met" : "some aims missed");
  return 0;
}

}  // namespace
}  // namespace quorbel

int main(int argc, char** argv) {
  // Always on a display of its own with Mesa drawing in software, as on CI, whatever the
  // desktop it is started from.
  if (qEnvironmentVariableIsEmpty(quorbel::kXvfbMark)) {
    qputenv(quorbel::kXvfbMark, "1");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                            const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("view_bench: xvfb-run");
    return 1;
  }
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() == 3 && arguments[1] == QLatin1String("--one")) {
    return quorbel::MeasureOne(arguments[2]);
  }
  return quorbel::MeasureAll(QApplication::applicationFilePath());
}
