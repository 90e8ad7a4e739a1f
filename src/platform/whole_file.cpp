#include "platform/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/paths.h"
#include "platform/platform_error.h"
#include "platform/read_some.h"

namespace quorbel {

std::string ReadWholeFile(const std::string& name) {
  const int fd = ::open(NativeName(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PlatformError::FromErrno(name, errno);
  // Closed on every way out, a failed read too.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  return ReadToEnd(fd, name);
}

std::string ReadToEnd(int fd, const std::string& name) {
  std::string bytes;
  std::vector<char> block(256 * 1024);
  for (;;) {
    const ssize_t n = ReadSome(fd, block.data(), block.size());
    if (n < 0) throw PlatformError::FromErrno(name, errno);
    if (n == 0) return bytes;
    bytes.append(block.data(), static_cast<std::size_t>(n));
  }
}

}  // namespace quorbel
