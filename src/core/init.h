// The reader's files: the description and its echo "debug.txt", opened and closed by a run.
#ifndef QUORBEL_CORE_INIT_H_
#define QUORBEL_CORE_INIT_H_

#include <optional>
#include <string>

#include "core/types.h"
#include "platform/replacing_file.h"
#include "platform/textfile.h"

namespace quorbel {

struct ReaderFiles {
  std::optional<TextReader> InputFile;
  // Put in place whole when the reader closes, so that runs side by side never mix their
  // echoes in one file; /dev/null, written directly, when there is no echo.
  std::optional<ReplacingFile> EchoFile;
};

/// Fails with PlatformError when two of the run's files, the description (when it is a file),
/// the echo Settings.EchoName (when there is one) and the world, are one file: writing one
/// would destroy the other; and when the echo is a symbolic link, which it would write through.
void CheckDistinctFiles(const TGenSettings& Settings, bool description_is_file);

/// First CheckDistinctFiles, so that nothing is created when it fails. Then opens the
/// description `InputName` (or, when `description` is given, reads that text from
/// memory instead), then creates the echo file, then empties `tree` and sets its MaxFileSize
/// to 0. Throws PlatformError when a file cannot be opened or created; what was opened by then
/// is closed by the files' owners.
void OpenReader(const TGenSettings& Settings, ReaderFiles& files, TreeModel& tree,
                std::string* description = nullptr);

/// Frees the tree and closes the description and the echo, in this order.
void CloseReader(ReaderFiles& files, TreeModel& tree);

/// CloseReader for the clean-up after a failure: the echo keeps everything written to it (it
/// goes in place as it is), and nothing is reported, so that the failure under way is the one
/// that reaches the user.
void AbandonReader(ReaderFiles& files, TreeModel& tree) noexcept;

}  // namespace quorbel

#endif  // QUORBEL_CORE_INIT_H_
