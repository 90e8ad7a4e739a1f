// One read(2) that a signal does not cut short: the loop every reader of a file descriptor
// needs, in one place.
#ifndef QUORBEL_PLATFORM_READ_SOME_H_
#define QUORBEL_PLATFORM_READ_SOME_H_

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace quorbel {

/// Reads up to `size` bytes of `fd` into `into`, again when a signal interrupts the read: the
/// count read, 0 at the end, or -1 with errno set.
inline ssize_t ReadSome(int fd, void* into, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, into, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_READ_SOME_H_
