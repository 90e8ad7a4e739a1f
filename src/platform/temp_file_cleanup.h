// Temporary files that a terminating signal must not leave behind.
#ifndef QUORBEL_PLATFORM_TEMP_FILE_CLEANUP_H_
#define QUORBEL_PLATFORM_TEMP_FILE_CLEANUP_H_

#include <string>

namespace quorbel {

/// While it lives, the file `name` is removed should SIGINT, SIGTERM or SIGHUP end the program
/// (the signal then ends it as it would have). For the temporary files that have a name while
/// they are written, where the file system cannot make unnamed ones (O_TMPFILE). A signal that
/// the program ignores (nohup, a background job's SIGINT) stays ignored, and a handler someone
/// else installed stays in place.
///
/// The names live in the one process-wide table of the platform layer, as a signal handler can
/// reach nothing else; it holds a few names at a time, and one beyond them is not cleaned up.
/// `name` is taken as it is: the working directory must not change while it lives.
class TempFileCleanup {
 public:
  explicit TempFileCleanup(const std::string& name);
  TempFileCleanup(const TempFileCleanup&) = delete;
  TempFileCleanup& operator=(const TempFileCleanup&) = delete;
  ~TempFileCleanup();

 private:
  int slot_ = -1;  // -1: the table was full
};

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_TEMP_FILE_CLEANUP_H_
