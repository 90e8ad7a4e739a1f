// The command lines of `conetree` and `conetree scan`: one table of every option, read by one
// reader, and the help texts made from it, with the defaults of DefaultSettings().
#ifndef QUORBEL_CLI_OPTIONS_H_
#define QUORBEL_CLI_OPTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "cli/args.h"
#include "core/types.h"
#include "scan/folder_scan.h"

namespace quorbel {

/// The command a command line is read for.
enum class Command {
  kGenerate,  // conetree [INPUT], and conetree --dir DIR with the scan options
  kScan,      // conetree scan [DIR]
  kImport,    // conetree import FILE, the export of ncdu or gdu
};

/// As INPUT or as the world's FILE: standard input, standard output.
inline constexpr std::string_view kStandardStream = "-";

/// Everything a command line says. A field that no option names keeps its default here, and
/// the help texts show these defaults.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  TGenSettings Settings = DefaultSettings();
  bool InputGiven = false;  // INPUT was named on the command line
  // A layout or a formula was named: the formulas are the user's choice, not the defaults.
  bool FormulasGiven = false;
  // conetree --dir: the description is that of the directory Scan.dir.
  bool DirGiven = false;
  // conetree --import: the description is that of the export Scan.export_file.
  bool ImportGiven = false;
  // conetree --dir, --import, scan and import: the directory or export and how to read it
  ScanOptions Scan;
  std::string DescriptionName{kStandardStream};  // conetree scan -o, conetree import -o
  bool Quiet = false;  // tell of warnings and faults only, not of progress, nor notes
  bool EchoGiven = false;  // --echo or --no-echo: where the echo goes is the user's choice
};

/// Reads `args`: for kGenerate those after the program name, for kScan and kImport those after
/// "scan" or "import".
/// A formula option wins over --layout wherever it stands, and --dir without a layout or a
/// formula lays the folder out as FolderLayout(). Every value is checked as it is read; the
/// operands, and the options that must go together, only for a run, not for --help or
/// --version. Throws UsageError.
CommandLine ReadCommandLine(Command command, const std::vector<std::string>& args);

/// The text of `conetree --help`, `conetree scan --help` or `conetree import --help`.
std::string UsageText(Command command);

}  // namespace quorbel

#endif  // QUORBEL_CLI_OPTIONS_H_
