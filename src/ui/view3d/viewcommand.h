// The program's command line: the window, or the 3D view alone on a description or a folder,
// optionally saving one picture of it instead of staying open.
#ifndef QUORBEL_UI_VIEW3D_VIEWCOMMAND_H_
#define QUORBEL_UI_VIEW3D_VIEWCOMMAND_H_

#include <QString>
#include <QStringList>

#include "cli/exit_status.h"

namespace quorbel {

struct ProgramCommand {
  enum class Kind { kWindow, kView, kHelp, kVersion, kBad };
  Kind kind = Kind::kWindow;
  QString path;        // kView: a description file or a folder; empty to ask for a folder
  QString screenshot;  // kView: a PNG file to save one frame to, or empty to stay open
  QString report;      // with screenshot: a JSON file to say what the frame shows in, or empty
  QString problem;     // kBad: what is wrong
  int max_nodes = -1;  // kView of a folder: entries to show, 0 all, -1 the view's default
  QString layout;      // kView: a named layout instead of the default one, or empty
};

/// Reads the program's arguments (its name first, Qt's own options already taken out) as
/// conetree reads its own: "--view=PATH", "--view PATH", abbreviations, "--" ending the options.
/// A last "--view" without a value asks for a folder, as a desktop's "Open folder" starts it.
ProgramCommand ParseProgramCommand(const QStringList& arguments);

/// The text of `quorbel --help`.
QString ProgramUsage();

/// Shows the 3D view of the command's path (asking for a folder when it is empty), fitted into
/// the window, and returns when it is closed, or after saving one frame to its screenshot when
/// that is given. Returns the exit status; a failure is told on stderr.
int RunViewCommand(const ProgramCommand& command);

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_VIEWCOMMAND_H_
