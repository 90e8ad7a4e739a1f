#include "platform/replacing_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/platform_error.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

// The mode a newly created file would get: what open(..., 0666) makes of the umask. Read
// without changing it, so that no other thread can see a cleared umask.
mode_t NewFileMode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

// Holds back the signals that end a program from the terminal or a service manager while it
// lives: between naming a temporary file and renaming it, the one moment it could be left.
class TerminatingSignalsHeld {
 public:
  TerminatingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &old_);
  }
  ~TerminatingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Gives the unnamed file `fd` the name `name`: through AT_EMPTY_PATH where the process may
// (CAP_DAC_READ_SEARCH), else through its /proc entry.
int LinkUnnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return -1;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

// The temporary name beside `target`, hidden, told apart by the process and a count.
std::string TemporaryName(const std::string& target, const std::string& suffix) {
  const std::string folder = FolderOf(target);
  return folder + "." + target.substr(folder.size()) + "." + suffix;
}

// Writes all `size` bytes to `fd`; false, with errno set, when it cannot.
bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& name, Links links)
    : name_(name), target_(links == Links::kFollow ? LinkTarget(name) : NativeName(name)) {
  // Followed as far as the kernel would, a link still left is a loop, which the shell refuses
  // to write through; replacing it with a file would hide that.
  if (IsSymbolicLink(target_) && (links == Links::kRefuse || !InSystemFolder(target_))) {
    throw PlatformError::FromErrno(name_, ELOOP);
  }
  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (InSystemFolder(target_) || (exists && !S_ISREG(st.st_mode))) {
    OpenDirect(O_CREAT);
    return;
  }
  hard_linked_ = exists && st.st_nlink > 1;
  OpenTemporary(exists ? &st : nullptr);
}

void ReplacingFile::OpenDirect(int flags) {
  const int fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | flags, 0666);
  if (fd < 0) throw PlatformError::FromErrno(name_, errno);
  mode_ = Mode::kDirect;
  writer_.emplace(fd, name_);
}

void ReplacingFile::OpenTemporary(const struct stat* old) {
  const std::string folder = FolderOf(target_);
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  mode_ = Mode::kUnnamed;
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // Named from the start; no signal may come between its making and its registration.
    const TerminatingSignalsHeld held;
    temp_ = TemporaryName(target_, "XXXXXX");
    fd = ::mkostemp(temp_.data(), O_CLOEXEC);
    mode_ = Mode::kNamed;
    if (fd < 0) {
      temp_.clear();
    } else {
      cleanup_.emplace(temp_);
    }
  }
  if (fd < 0) {
    const int error = errno;
    if (old != nullptr && (error == EACCES || error == EPERM)) {
      in_place_ = true;
      OpenDirect(0);
      return;
    }
    throw PlatformError::FromErrno(name_, error);
  }
  fd_ = fd;
  mode_t mode = old != nullptr ? old->st_mode & 07777 : NewFileMode();
  if (old != nullptr && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
    // Another owner must not get a program that runs with its rights.
    mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  }
  const bool fresh_unnamed = old == nullptr && mode_ == Mode::kUnnamed;  // open() applied umask
  const int writer_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if ((!fresh_unnamed && ::fchmod(fd, mode) != 0) || writer_fd < 0) {
    const int error = errno;
    if (writer_fd >= 0) ::close(writer_fd);
    throw PlatformError::FromErrno(name_, error);  // the destructor removes the file
  }
  writer_.emplace(writer_fd, name_);
}

ReplacingFile::~ReplacingFile() {
  writer_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  cleanup_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void ReplacingFile::Finish() {
  if (finished_) return;
  writer_->Close();
  finished_ = true;
}

std::string ReplacingFile::WrittenText() {
  if (fd_ < 0) return ReadWholeFile(target_);  // written where it stays
  if (::lseek(fd_, 0, SEEK_SET) < 0) throw PlatformError::FromErrno(name_, errno);
  return ReadToEnd(fd_, name_);
}

void ReplacingFile::Commit() {
  if (committed_) return;  // once in place, a second rename would leave a hard link behind
  Finish();
  if (mode_ != Mode::kDirect) {
    if (hard_linked_) {
      CopyIntoHardLinkedFile();
    } else {
      LinkInPlace();
    }
  }
  committed_ = true;
}

void ReplacingFile::LinkInPlace() {
  const TerminatingSignalsHeld held;
  if (mode_ == Mode::kUnnamed) {
    const std::string process = std::to_string(::getpid()) + ".";
    for (int n = 0;; ++n) {
      temp_ = TemporaryName(target_, process + std::to_string(n));
      if (LinkUnnamed(fd_, temp_) == 0) break;
      const int error = errno;
      temp_.clear();
      if (error != EEXIST || n == 100) throw PlatformError::FromErrno(name_, error);
    }
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    throw PlatformError::FromErrno(name_, errno);  // the destructor removes the temporary name
  }
  cleanup_.reset();
  temp_.clear();
}

void ReplacingFile::CopyIntoHardLinkedFile() {
  const int out = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) throw PlatformError::FromErrno(name_, errno);
  std::vector<char> buffer(1 << 20);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), at);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || !WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) {
      const int error = errno;
      ::close(out);
      throw PlatformError::FromErrno(name_, error);
    }
    at += n;
  }
  if (::close(out) != 0) throw PlatformError::FromErrno(name_, errno);
}

}  // namespace quorbel
