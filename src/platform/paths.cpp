#include "platform/paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quorbel {

std::string NativeName(std::string_view name) {
  std::string native(name);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

bool IsRegularFile(std::string_view name) {
  struct stat st;
  return ::stat(NativeName(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Where a name leads: the file itself when it exists, else its folder and last part.
struct FileIdentity {
  bool known = false;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string leaf;  // for a file that does not exist yet
  bool character_device = false;
};

FileIdentity IdentityOf(std::string_view name) {
  FileIdentity id;
  std::string native = NativeName(name);
  struct stat st;
  if (::stat(native.c_str(), &st) == 0) {
    id.known = id.exists = true;
    id.character_device = S_ISCHR(st.st_mode);
  } else {
    // A dangling link stands for the file that writing through it would create.
    native = LinkTarget(native);
    const std::size_t slash = native.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    id.leaf = slash == std::string::npos ? native : native.substr(slash + 1);
    if (id.leaf.empty() || ::stat(folder.c_str(), &st) != 0) return id;
    id.known = true;
  }
  id.device = st.st_dev;
  id.inode = st.st_ino;
  return id;
}

}  // namespace

bool SameFile(std::string_view a, std::string_view b) {
  const FileIdentity x = IdentityOf(a);
  const FileIdentity y = IdentityOf(b);
  return x.known && y.known && x.exists == y.exists && x.device == y.device && x.inode == y.inode &&
         x.leaf == y.leaf && !x.character_device;
}

bool IsOpenFile(int fd, std::string_view name) {
  struct stat open_file;
  struct stat named;
  // A character device (/dev/null, a terminal) holds no bytes that writing could destroy.
  return ::fstat(fd, &open_file) == 0 && ::stat(NativeName(name).c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino &&
         !S_ISCHR(named.st_mode);
}

bool IsSymbolicLink(std::string_view name) {
  struct stat st;
  return ::lstat(std::string(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string FolderOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? "" : name.substr(0, slash + 1));
}

bool InSystemFolder(std::string_view name) {
  const std::string folder = FolderOf(name);
  char resolved[PATH_MAX];
  if (::realpath(folder.empty() ? "." : folder.c_str(), resolved) == nullptr) return false;
  const std::string_view path = resolved;
  for (std::string_view system : {"/dev", "/proc"}) {
    if (path.starts_with(system) && (path.size() == system.size() || path[system.size()] == '/')) {
      return true;
    }
  }
  return false;
}

std::string LinkTarget(std::string_view name) {
  constexpr int kMaxLinks = 40;  // as the kernel's own limit, after which it gives ELOOP
  std::string path = NativeName(name);
  std::vector<char> buffer(PATH_MAX);
  for (int links = 0; links < kMaxLinks && IsSymbolicLink(path) && !InSystemFolder(path); ++links) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) break;
    const std::string target(buffer.data(), static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : FolderOf(path) + target;
  }
  return path;
}

namespace {
std::string ExecutableDir() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return ".";
    if (static_cast<std::size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(n));
      std::size_t slash = path.rfind('/');
      return slash == std::string::npos ? "." : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}
}  // namespace

std::string DataDir() {
  if (const char* env = std::getenv("QUORBEL_DATA_DIR")) {
    std::string dir = env;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  return ExecutableDir() + "/../share/quorbel";
}

std::string FindInclude(std::string_view name) {
  if (IsRegularFile(name)) return std::string(name);
  std::string native = NativeName(name);
  if (native.empty() || native.front() == '/') return {};
  std::string dir = DataDir();
  if (dir.empty()) return {};
  std::string candidate = dir + "/" + native;
  return IsRegularFile(candidate) ? candidate : std::string();
}

bool IncludeFromWorkingDirectory(std::string_view name) {
  const std::string native = NativeName(name);
  return !native.empty() && native.front() != '/' && IsRegularFile(native);
}

}  // namespace quorbel
