// conetree: the command line over the generation core.
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/scan_command.h"
#include "cli/standard_streams.h"
#include "core/Cone.h"
#include "core/Konstant.h"
#include "core/warnings.h"
#include "platform/platform_error.h"
#include "writer/webpage.h"

namespace quorbel {
namespace {

// Prints every report at once, so a run never waits for a person.
class StderrReporter : public Reporter {
 public:
  void ReportError(const std::string& Line1, const std::string& Line2, TButtonKind) override {
    std::cerr << "conetree: " << Line1 << '\n';
    if (!Line2.empty()) std::cerr << "conetree: " << Line2 << '\n';
  }
};

// The window allows such settings as designed; the command line warns, naming its own way out.
void WarnOfSharedEvent(const TGenSettings& Settings) {
  const std::string shared = SharedEventWarning(Settings);
  if (shared.empty()) return;
  std::cerr << "conetree: warning: " << shared << "; --rotate-on "
            << (Settings.RotateEvent == "isOver" ? "click" : "over")
            << " or --no-dispose parts them\n";
}

// conetree without INPUT where there is no input.txt: perhaps no one knew to name a description.
bool DefaultInputMissing(const CommandLine& line, const PlatformError& e) {
  std::error_code ignored;
  return !line.InputGiven && !line.DirGiven && !line.ImportGiven &&
         e.file() == line.Settings.InputName &&
         !std::filesystem::exists(line.Settings.InputName, ignored);
}

RunOutcome Generate(const CommandLine& line, const ClosedStreams& closed) {
  TGenSettings Settings = line.Settings;
  WarnOfSharedEvent(Settings);
  StderrReporter reporter;
  RunFlags flags;
  RunOutcome outcome;
  const auto report = [&outcome](const PlatformError& e) {
    std::cerr << "conetree: " << e.what() << '\n';
    outcome.platform_failure = true;
  };
  std::optional<WorldForStandardOutput> world;
  try {
    const bool scanned_tree = line.DirGiven || line.ImportGiven;
    TGenSettings files = Settings;
    if (scanned_tree) files.InputName.clear();  // the scan's description is no file
    CheckStandardStreams(files, !scanned_tree && Settings.InputName == kStandardStream,
                         Settings.OutputName == kStandardStream, closed);
    if (Settings.OutputName == kStandardStream) {
      world.emplace();
      Settings.OutputName = world->name();
    }
    if (scanned_tree) {
      ScanOutput scanned = ScanOnConsole(line.Scan, line.Quiet);
      outcome.left_out = scanned.left_out;
      GenerateWorldFromText(Settings, std::move(scanned.description), reporter, &flags);
    } else if (Settings.InputName == kStandardStream) {
      GenerateWorldFromText(Settings, ReadStandardInput(), reporter, &flags);
    } else {
      GenerateWorld(Settings, reporter, &flags);
    }
  } catch (const PlatformError& e) {
    report(e);
    if (!line.EchoGiven && e.file() == kEchoFileName) {
      std::cerr << "conetree: the echo of the description, " << kEchoFileName
                << ", cannot be written in the working directory; --echo FILE writes it "
                   "elsewhere, --no-echo leaves it out\n";
    }
    if (DefaultInputMissing(line, e)) {
      std::cerr << "conetree: name a description: conetree FILE (- for standard input), or see "
                   "conetree --help\n";
    }
  }
  // Standard output gets what the file would hold: nothing, when the run failed.
  if (world) {
    try {
      world->CopyOut();
    } catch (const PlatformError& e) {
      report(e);
    }
  }
  for (const std::string& warning : WorldWarnings(flags.World, Settings.OutputName)) {
    std::cerr << "conetree: warning: " << warning << "\n";
  }
  if (flags.ParseOk && flags.RunOk) {  // the page was written
    for (const std::string& warning : PageIncludeWarnings(flags.World, Settings.WebPageName)) {
      std::cerr << "conetree: warning: " << warning << "\n";
    }
  }
  outcome.description_ok = flags.ParseOk;
  outcome.run_ok = flags.RunOk;
  if (ExitStatus(outcome) == 0 && !line.Quiet && !Settings.WebPageName.empty() &&
      flags.NodeCount > kSlowWebPageNodes) {
    std::cerr << "conetree: note: " << Settings.WebPageName << " shows " << flags.NodeCount
              << " nodes; browsers load a world of more than " << kSlowWebPageNodes
              << " nodes slowly\n";
  }
  return outcome;
}

RunOutcome RunGenerateCommand(const std::vector<std::string>& args, const ClosedStreams& closed) {
  CommandLine line;
  try {
    line = ReadCommandLine(Command::kGenerate, args);
  } catch (const UsageError& e) {
    std::cerr << "conetree: " << e.what() << "\nTry 'conetree --help'.\n";
    return {.usage_error = true};
  }
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return {.platform_failure =
                  !AnswerOnStandardOutput(UsageText(Command::kGenerate), "conetree")};
    case CommandLine::Action::kVersion:
      return {
          .platform_failure = !AnswerOnStandardOutput(
              std::string("conetree (") + kProductName + ") " + kVersionText + '\n', "conetree")};
    case CommandLine::Action::kRun:
      break;
  }
  return Generate(line, closed);
}

int Main(const std::vector<std::string>& args, const ClosedStreams& closed) {
  if (!args.empty() && (args[0] == "scan" || args[0] == "import")) {
    const Command command = args[0] == "scan" ? Command::kScan : Command::kImport;
    return ExitStatus(RunScanCommand(command, {args.begin() + 1, args.end()}, closed));
  }
  return ExitStatus(RunGenerateCommand(args, closed));
}

}  // namespace
}  // namespace quorbel

int main(int argc, char** argv) {
  const quorbel::ClosedStreams closed = quorbel::FillClosedStandardStreams();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return quorbel::Main(args, closed);
  } catch (const std::bad_alloc&) {
    std::cerr << "conetree: Out of memory\n";
    return quorbel::ExitStatus({.platform_failure = true});
  }
}
