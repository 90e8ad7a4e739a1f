#include "cli/scan_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cli/options.h"
#include "cli/standard_streams.h"
#include "platform/platform_error.h"
#include "platform/replacing_file.h"

namespace quorbel {

namespace {

// Tells stderr what the scan does: every entry left out, and while a long scan runs a line
// that counts entries, rewritten in place, when a person is watching.
class ScanConsole {
 public:
  using Clock = std::chrono::steady_clock;

  // Quiet, it shows no progress, as if no one were watching.
  explicit ScanConsole(bool quiet)
      : terminal_(!quiet && ::isatty(STDERR_FILENO) != 0), start_(Clock::now()) {}
  ScanConsole(const ScanConsole&) = delete;
  ScanConsole& operator=(const ScanConsole&) = delete;
  ~ScanConsole() { ClearProgress(); }

  void Progress(std::uint64_t entries) {
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500) ||
        now - shown_ < std::chrono::milliseconds(100)) {
      return;
    }
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\rconetree: scanning, %llu entries, %.1f s",
                 static_cast<unsigned long long>(entries), seconds);
    showing_ = true;
  }

  void LeftOut(const std::string& path, int errno_value) {
    ClearProgress();
    std::fprintf(stderr, "conetree: cannot read '%s': %s\n", path.c_str(),
                 std::strerror(errno_value));
  }

  void ClearProgress() {
    if (!showing_) return;
    std::fputs("\r\033[K", stderr);
    showing_ = false;
  }

 private:
  bool terminal_;
  bool showing_ = false;
  Clock::time_point start_;
  Clock::time_point shown_;
};

}  // namespace

RunOutcome RunScanCommand(Command command, const std::vector<std::string>& args,
                          const ClosedStreams& closed) {
  const char* word = command == Command::kImport ? "import" : "scan";
  CommandLine line;
  try {
    line = ReadCommandLine(command, args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "conetree %s: %s\nTry 'conetree %s --help'.\n", word, e.what(), word);
    return {.usage_error = true};
  }
  if (line.action == CommandLine::Action::kHelp) {
    return {.platform_failure = !AnswerOnStandardOutput(UsageText(command),
                                                        std::string("conetree ") + word)};
  }
  try {
    // Created first, so that a folder that cannot be written fails before a long scan; the
    // description replaces FILE only once the scan has succeeded.
    std::optional<ReplacingFile> file;
    if (line.DescriptionName != kStandardStream) {
      file.emplace(line.DescriptionName);
    } else {
      CheckStandardOutput(closed);
    }
    const ScanOutput scan = ScanOnConsole(line.Scan, line.Quiet);
    if (file) {
      file->writer().Write(scan.description);
      file->Commit();
      if (file->written_in_place()) WarnOfWritingInPlace(line.DescriptionName);
    } else {
      WriteToStandardOutput(scan.description);
    }
    return {.left_out = scan.left_out};
  } catch (const PlatformError& e) {
    std::fprintf(stderr, "conetree: %s\n", e.what());
    return {.platform_failure = true};
  }
}

ScanOutput ScanOnConsole(const ScanOptions& options, bool quiet) {
  ScanConsole console(quiet);
  ScanOptions scan = options;
  scan.walk.on_error = [&console](const std::string& path, int errno_value) {
    console.LeftOut(path, errno_value);
  };
  scan.walk.on_progress = [&console](std::uint64_t entries, const std::string&) {
    console.Progress(entries);
  };
  ScanOutput output = ScanToDescription(scan);
  console.ClearProgress();
  if (output.stats.folded_entries > 0 && !quiet) {
    std::string limits = "--max-nodes " + std::to_string(options.max_nodes);
    if (options.max_depth != kNoMaxDepth) {
      limits += ", --max-depth " + std::to_string(options.max_depth);
    }
    std::fprintf(stderr,
                 "conetree: %llu of %llu entries folded into %llu _more_K_entries entries "
                 "(%s); --max-nodes 0 keeps them all\n",
                 static_cast<unsigned long long>(output.stats.folded_entries),
                 static_cast<unsigned long long>(output.entries),
                 static_cast<unsigned long long>(output.stats.fold_entries), limits.c_str());
  }
  return output;
}

}  // namespace quorbel
