#include "cli/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/Konstant.h"
#include "core/warnings.h"
#include "platform/paths.h"
#include "platform/platform_error.h"
#include "platform/read_some.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

constexpr const char* kStandardInputName = "(standard input)";
constexpr const char* kStandardOutputName = "(standard output)";
constexpr std::size_t kChunk = 1 << 16;

// Fails when the open stream `fd`, called `stream`, is the file `name`, called `what`.
void RequireNotFile(int fd, const char* stream, const std::string& name, const std::string& what) {
  if (name.empty() || !IsOpenFile(fd, name)) return;
  throw PlatformError(
      PlatformError::Kind::kInputOutput, {},
      std::string(stream) + " is " + what + " \"" + name + "\"; nothing was written.");
}

void RequireNoRunFile(int fd, const char* stream, const TGenSettings& Settings, bool reads_input,
                      bool writes_output) {
  if (!reads_input) RequireNotFile(fd, stream, Settings.InputName, "the description");
  RequireNotFile(fd, stream, Settings.EchoName, "the echo file");
  if (!writes_output) RequireNotFile(fd, stream, Settings.OutputName, "the world");
  RequireNotFile(fd, stream, Settings.WebPageName, "the web page");
}

}  // namespace

ClosedStreams FillClosedStandardStreams() {
  ClosedStreams closed;
  bool* flags[] = {&closed.input, &closed.output, &closed.error};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    *flags[fd] = true;
    // Taking the lowest free number, it lands on `fd`; the others below are open by now.
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) ::close(null);
  }
  return closed;
}

void CheckStandardStreams(const TGenSettings& Settings, bool reads_input, bool writes_output,
                          const ClosedStreams& closed) {
  if (reads_input) {
    if (closed.input) throw PlatformError::FromErrno(kStandardInputName, EBADF);
    RequireNoRunFile(STDIN_FILENO, "Standard input", Settings, reads_input, writes_output);
  }
  if (writes_output) {
    CheckStandardOutput(closed);
    RequireNoRunFile(STDOUT_FILENO, "Standard output", Settings, reads_input, writes_output);
  }
  // Said there, the refusal is all that file gets.
  RequireNoRunFile(STDERR_FILENO, "Standard error", Settings, reads_input, writes_output);
}

void CheckStandardOutput(const ClosedStreams& closed) {
  if (closed.output) throw PlatformError::FromErrno(kStandardOutputName, EBADF);
}

void WarnOfWritingInPlace(const std::string& name) {
  std::fprintf(stderr, "conetree: warning: %s\n", WrittenInPlaceWarning(name).c_str());
}

std::string ReadStandardInput() { return ReadToEnd(STDIN_FILENO, kStandardInputName); }

void WriteToStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PlatformError::FromErrno(kStandardOutputName, errno);
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool AnswerOnStandardOutput(std::string_view text, std::string_view program) {
  try {
    WriteToStandardOutput(text);
    return true;
  } catch (const PlatformError& e) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), e.what());
    return false;
  }
}

WorldForStandardOutput::WorldForStandardOutput() {
  const char* dir = std::getenv("TMPDIR");
  // As the core will spell it, so that both name one file.
  const std::string pattern =
      NativeName(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/conetree-world-XXXXXX";
  name_ = pattern;
  const int fd = ::mkostemp(name_.data(), O_CLOEXEC);
  if (fd < 0) throw PlatformError::FromErrno(pattern, errno);
  cleanup_.emplace(name_);
  ::close(fd);
  named_ = true;
}

WorldForStandardOutput::~WorldForStandardOutput() {
  if (named_) ::unlink(name_.c_str());
}

void WorldForStandardOutput::CopyOut() {
  // Opened by name: the run put its world in the place of the empty file made here.
  const int fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
  const int open_error = errno;
  ::unlink(name_.c_str());
  named_ = false;
  cleanup_.reset();
  if (fd < 0) throw PlatformError::FromErrno(name_, open_error);
  std::vector<char> buffer(kChunk);
  try {
    for (;;) {
      const ssize_t n = ReadSome(fd, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) throw PlatformError::FromErrno(name_, errno);
      WriteToStandardOutput({buffer.data(), static_cast<std::size_t>(n)});
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

}  // namespace quorbel
