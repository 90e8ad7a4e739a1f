// A file that takes the place of an existing one only once it is written in full.
#ifndef QUORBEL_PLATFORM_REPLACING_FILE_H_
#define QUORBEL_PLATFORM_REPLACING_FILE_H_

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/temp_file_cleanup.h"
#include "platform/textfile.h"

namespace quorbel {

/// Writes the text meant for `name` into a temporary file that Commit() puts in its place;
/// until then a file `name` stays exactly as it was. Dropped without Commit() (a failure on the
/// way), or when a signal ends the program, the temporary file leaves nothing behind: it has no
/// name before Commit() (O_TMPFILE). Where the file system cannot make such files it gets a
/// name, which the destructor removes, and TempFileCleanup should a signal end the program.
///
/// A symbolic link is not replaced: the file it leads to is, in that file's own folder. What is
/// no regular file (a device, a pipe), and anything in /dev or /proc, is written directly, as
/// it cannot be replaced. The replacement keeps the permissions of the file it replaces, and
/// its owner and group where the process may set them; where it may not, it drops the set-user-
/// and set-group-ID bits rather than hand them to the process's own owner. A file with more than
/// one hard link gets the new bytes copied into it at Commit(), so that every name of it sees
/// them. A folder that refuses a new file (read-only to the process) has its existing file
/// written in place; written_in_place() then says so.
class ReplacingFile {
 public:
  /// What a symbolic link `name` gets: its target replaced, or a refusal (ELOOP) for a file
  /// that must never be written through a link. Refused, a link made later is harmless: it is
  /// the link that Commit() replaces, not what it points to.
  enum class Links { kFollow, kRefuse };

  /// Creates the temporary file; throws PlatformError naming `name` when it cannot, and when
  /// `name` is a loop of symbolic links.
  explicit ReplacingFile(const std::string& name, Links links = Links::kFollow);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  TextWriter& writer() { return *writer_; }
  /// Writes out and closes the text, then puts it in the place of `name`; throws on failure,
  /// and `name` is then untouched (but for the copy into a hard-linked file, which may have
  /// stopped part way). Once it succeeded, a second call does nothing.
  void Commit();
  /// Writes out and closes the text without putting it in place; Commit() then only does that.
  void Finish();
  /// Whether Finish() (or Commit()) was called, and the text is written out in full.
  bool finished() const { return finished_; }
  /// After Finish(): every byte written, read back from the file that Commit() puts in place.
  std::string WrittenText();

  /// True when the text goes straight into `name`, for a reason other than `name` being no
  /// regular file: its folder refused a temporary file. A failure then leaves it part written.
  bool written_in_place() const { return in_place_; }

 private:
  enum class Mode { kDirect, kUnnamed, kNamed };

  void OpenDirect(int flags);
  void OpenTemporary(const struct stat* old);
  void LinkInPlace();
  void CopyIntoHardLinkedFile();

  std::string name_;    // as typed, for reports
  std::string target_;  // where the text ends up, links followed
  Mode mode_ = Mode::kDirect;
  bool in_place_ = false;
  bool hard_linked_ = false;
  int fd_ = -1;       // the temporary file, for linking or copying at Commit()
  std::string temp_;  // Mode::kNamed: the temporary file's name
  std::optional<TempFileCleanup> cleanup_;
  std::optional<TextWriter> writer_;
  bool finished_ = false;
  bool committed_ = false;
};

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_REPLACING_FILE_H_
