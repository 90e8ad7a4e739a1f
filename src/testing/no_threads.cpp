// Preloaded into a program under test (LD_PRELOAD), this makes every attempt to start a thread
// fail as a process limit makes it fail (EAGAIN), so that tests see how the program does on a
// machine that gives it no second thread. Each refusal is counted in the file that
// QUORBEL_NO_THREADS_LOG names, if it is set, so that a test can tell that a thread was asked
// for and that the preload took effect.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" int pthread_create(pthread_t* /*thread*/, const pthread_attr_t* /*attr*/,
                              void* (* /*start*/)(void*), void* /*arg*/) {
  if (const char* log = std::getenv("QUORBEL_NO_THREADS_LOG"); log != nullptr) {
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      static const char kLine[] = "refused\n";
      (void)!::write(fd, kLine, sizeof kLine - 1);
      ::close(fd);
    }
  }
  return EAGAIN;
}
