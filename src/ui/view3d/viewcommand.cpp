#include "ui/view3d/viewcommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "cli/args.h"
#include "core/types.h"
#include "layout/layouts.h"
#include "ui/view3d/picturereport.h"
#include "ui/view3d/scenewidget.h"
#include "ui/view3d/viewform.h"

namespace quorbel {

namespace {

enum Option {
  kHelpOption,
  kVersionOption,
  kViewOption,
  kScreenshotOption,
  kMaxNodesOption,
  kLayoutOption,
  kPictureReportOption
};
constexpr OptionName kOptions[] = {
    {"help", 'h', false},        {"version", 'V', false}, {"view", 0, true},
    {"screenshot", 0, true},     {"max-nodes", 0, true},  {"layout", 0, true},
    {"picture-report", 0, true},
};

}  // namespace

ProgramCommand ParseProgramCommand(const QStringList& arguments) {
  ProgramCommand command;
  const auto bad = [&command](const QString& problem) {
    command.kind = ProgramCommand::Kind::kBad;
    command.problem = problem;
    return command;
  };
  std::vector<std::string> words;
  for (qsizetype i = 1; i < arguments.size(); ++i) words.push_back(arguments[i].toStdString());
  // A desktop's "Open folder" started without a folder leaves out the value of --view.
  const bool ask_for_folder = !words.empty() && words.back() == "--view" &&
                              std::find(words.begin(), words.end(), "--") == words.end();
  if (ask_for_folder) words.pop_back();
  Arguments read;
  try {
    read = ReadArguments(words, kOptions);
  } catch (const UsageError& error) {
    return bad(QString::fromStdString(error.what()));
  }
  bool given[std::size(kOptions)] = {};
  if (ask_for_folder) {
    command.kind = ProgramCommand::Kind::kView;
    given[kViewOption] = true;
  }
  for (const OptionRead& option : read.options) {
    const QString value = QString::fromStdString(option.value);
    const QString typed = QString::fromStdString(option.typed);
    switch (option.index) {
      case kHelpOption:
        command.kind = ProgramCommand::Kind::kHelp;
        return command;
      case kVersionOption:
        command.kind = ProgramCommand::Kind::kVersion;
        return command;
      default:
        break;
    }
    if (given[option.index]) return bad(QStringLiteral("%1 given twice").arg(typed));
    given[option.index] = true;
    if (value.isEmpty()) return bad(QStringLiteral("%1 needs a value").arg(typed));
    switch (option.index) {
      case kViewOption:
        command.kind = ProgramCommand::Kind::kView;
        command.path = value;
        break;
      case kScreenshotOption:
        command.screenshot = value;
        break;
      case kMaxNodesOption: {
        bool whole = false;
        const int n = value.toInt(&whole);
        if (!whole || n < 0) {
          return bad(QStringLiteral("--max-nodes takes a whole number from 0 (all) up, not %1")
                         .arg(value));
        }
        command.max_nodes = n;
        break;
      }
      case kLayoutOption:
        command.layout = value;
        break;
      case kPictureReportOption:
        command.report = value;
        break;
    }
  }
  if (!read.operands.empty()) {
    return bad(QStringLiteral("unexpected argument %1")
                   .arg(QString::fromStdString(read.operands.front())));
  }
  if (command.kind != ProgramCommand::Kind::kView &&
      (given[kMaxNodesOption] || given[kLayoutOption])) {
    return bad(QStringLiteral("%1 needs --view")
                   .arg(given[kMaxNodesOption] ? QStringLiteral("--max-nodes")
                                               : QStringLiteral("--layout")));
  }
  if (!command.screenshot.isEmpty() && command.path.isEmpty()) {
    return bad(QStringLiteral("--screenshot needs --view PATH"));
  }
  if (!command.report.isEmpty() && command.screenshot.isEmpty()) {
    return bad(QStringLiteral("--picture-report needs --screenshot FILE"));
  }
  return command;
}

QString ProgramUsage() {
  return QStringLiteral(
             "Usage: quorbel                      the window\n"
             "       quorbel --view [PATH]        the 3D view of a description file or a folder\n"
             "                                    (or FILE.json, an export of ncdu or gdu)\n"
             "       quorbel --view PATH --screenshot FILE.png\n"
             "                                    save one frame of the 3D view and exit\n"
             "         [--picture-report FILE.json]  ... and what it shows: each label's text,\n"
             "                                    path and rectangle, and the pixels each entry\n"
             "                                    of the root covers, for scripts and tests\n"
             "  with --view:  --layout NAME       place the nodes by the named layout (%1)\n"
             "                --max-nodes N       entries of a folder to show, the rest folded;\n"
             "                                    0 shows all (default %2)\n"
             "       quorbel --version            the program's version\n"
             "       quorbel --help               this text\n")
      .arg(QString::fromStdString(LayoutNames(", ", " and ")))
      .arg(ViewWindow::kFolderMaxNodes);
}

int RunViewCommand(const ProgramCommand& command) {
  QString path = command.path;
  const QString& screenshot = command.screenshot;
  if (path.isEmpty()) {
    path = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Open folder in Quorbel"));
    if (path.isEmpty()) return 0;
  }
  if (!screenshot.isEmpty()) {
    // Qt's offscreen platform runs the program but draws a flat sheet: a picture of nothing
    // would pass for a picture of the tree.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
      std::fprintf(stderr,
                   "quorbel: the %s platform cannot draw the 3D view; take the picture on a "
                   "display (xvfb-run gives one)\n",
                   qPrintable(platform));
      return kPlatformStatus;
    }
    const QByteArray type = QFileInfo(screenshot).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(type)) {
      std::fprintf(stderr, "quorbel: cannot write a picture as \"%s\"; name a .png or .jpg file\n",
                   qPrintable(screenshot));
      return kUsageStatus;
    }
  }
  ViewWindow form;
  SceneWidget* scene = form.Scene();
  if (!scene->Ready()) {
    std::fprintf(stderr, "quorbel: %s\n", qPrintable(scene->Problem()));
    return 1;
  }
  // Shown first, so that a long scan of a folder tells how far it is.
  form.show();
  const int max_nodes = command.max_nodes < 0 ? ViewWindow::kFolderMaxNodes : command.max_nodes;
  if (!form.ShowPath(path, DefaultSettings(), max_nodes, command.layout)) {
    std::fprintf(stderr, "quorbel: %s\n", qPrintable(form.StatusText()));
    return 1;
  }
  // Closed while the folder was being read.
  if (!form.isVisible()) return 0;
  if (screenshot.isEmpty()) return QApplication::exec();

  // Lays the window out at its size before the one frame, so that fitting sees the size the
  // picture has.
  QElapsedTimer waited;
  waited.start();
  while (!form.windowHandle() || !form.windowHandle()->isExposed()) {
    if (waited.elapsed() > 5000) break;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QApplication::processEvents();
  scene->SetAntialiasing(true);
  scene->FitAll();
  // The picture as a person sees the window: the drawing with its names and legend, and the
  // list beside it. Drawing one frame first brings the smooth edges into it.
  if (scene->GrabFrame().isNull()) {
    std::fprintf(stderr, "quorbel: the 3D view drew nothing\n");
    return 1;
  }
  const QImage frame = form.grab().toImage();
  // In the format that the name's suffix says.
  if (!frame.save(screenshot)) {
    std::fprintf(stderr, "quorbel: cannot write %s\n", qPrintable(screenshot));
    return 1;
  }
  if (!command.report.isEmpty()) {
    QSaveFile report(command.report);
    if (!report.open(QIODevice::WriteOnly) ||
        report.write(PictureReport(form).toJson(QJsonDocument::Indented)) < 0 || !report.commit()) {
      std::fprintf(stderr, "quorbel: cannot write %s: %s\n", qPrintable(command.report),
                   qPrintable(report.errorString()));
      return 1;
    }
  }
  return 0;
}

}  // namespace quorbel
