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
  kScan,      // conetree scan DIR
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
  ScanOptions Scan;  // conetree --dir and conetree scan: the directory and how to scan it
  std::string DescriptionName{kStandardStream};  // conetree scan -o
  bool Quiet = false;  // tell of warnings and faults only, not of progress, nor notes
};

/// Reads `args`: for kGenerate those after the program name, for kScan those after "scan".
/// A formula option wins over --layout wherever it stands, and --dir without a layout or a
/// formula lays the folder out as FolderLayout(). Every value is checked as it is read; the
/// operands, and the options that must go together, only for a run, not for --help or
/// --version. Throws UsageError.
CommandLine ReadCommandLine(Command command, const std::vector<std::string>& args);

/// The text of `conetree --help` or of `conetree scan --help`.
std::string UsageText(Command command);

}  // namespace quorbel

#endif  // QUORBEL_CLI_OPTIONS_H_
