#include "platform/paths.h"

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

}  // namespace quorbel
