// Standard input and output in the place of a file: "-" as INPUT, as -o FILE of a world and of
// a scan's description.
#ifndef QUORBEL_CLI_STANDARD_STREAMS_H_
#define QUORBEL_CLI_STANDARD_STREAMS_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/types.h"
#include "platform/temp_file_cleanup.h"

namespace quorbel {

/// The standard streams the program was started without (closed, as by `>&-`).
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

/// Puts /dev/null in the place of every standard stream the program was started without, so
/// that no file of a run takes its number and gets what is meant for the stream (a report in
/// the echo, the world sent into itself). Call it first, before anything opens a file.
ClosedStreams FillClosedStandardStreams();

/// Fails with PlatformError when a run that reads standard input (`reads_input`) or writes the
/// world to standard output (`writes_output`) finds that stream closed, or the stream is one of
/// the run's named files: the description, the echo "debug.txt", the world, the web page; and
/// when standard error, which takes the reports, is one of them.
void CheckStandardStreams(const TGenSettings& Settings, bool reads_input, bool writes_output,
                          const ClosedStreams& closed);

/// The same for conetree scan writing its description to standard output.
void CheckStandardOutput(const ClosedStreams& closed);

/// Tells stderr that `name` was written in place, its folder refusing a temporary file.
void WarnOfWritingInPlace(const std::string& name);

/// The whole of standard input. Throws PlatformError naming "(standard input)".
std::string ReadStandardInput();

/// Writes all of `text` to standard output. Throws PlatformError naming "(standard output)".
void WriteToStandardOutput(std::string_view text);

/// Writes an answer such as --help or --version to standard output; false, with the fault on
/// stderr after `program`, when it could not be written (a full disk, a closed pipe), so that
/// `conetree --help >/dev/full` fails as GNU tools do.
bool AnswerOnStandardOutput(std::string_view text, std::string_view program);

/// A world bound for standard output. The core writes a world only to a named file, so the
/// run writes it into this temporary file, which CopyOut() then sends on.
class WorldForStandardOutput {
 public:
  /// Creates the file, empty, in $TMPDIR, else /tmp. Throws PlatformError.
  WorldForStandardOutput();
  WorldForStandardOutput(const WorldForStandardOutput&) = delete;
  WorldForStandardOutput& operator=(const WorldForStandardOutput&) = delete;
  /// Removes the file, if CopyOut() has not.
  ~WorldForStandardOutput();

  /// The file for Settings.OutputName.
  const std::string& name() const { return name_; }
  /// Opens the file and removes its name, then copies what the run put there (nothing after a
  /// failed run) to standard output, so that nothing is left behind when a reader that has seen
  /// enough ends the program (SIGPIPE). Throws PlatformError.
  void CopyOut();

 private:
  std::string name_;
  bool named_ = false;
  std::optional<TempFileCleanup> cleanup_;  // should a signal end the run
};

}  // namespace quorbel

#endif  // QUORBEL_CLI_STANDARD_STREAMS_H_
