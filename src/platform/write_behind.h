// Writing a large file on a second thread, so that the system's copy of one block into the page
// cache runs while the caller fills the next one. On a machine with two cores a world of
// hundreds of megabytes then costs little more than the text it is made of.
#ifndef QUORBEL_PLATFORM_WRITE_BEHIND_H_
#define QUORBEL_PLATFORM_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace quorbel {

/// Writes blocks to one file descriptor in the order given, one at a time, on its own thread.
/// A failed write stops all later ones; its errno is handed back by the next Start or Wait.
class WriteBehind {
 public:
  /// `fd` stays the caller's: it must stay open until Wait() has returned or the object is gone.
  explicit WriteBehind(int fd);
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  /// Waits for the block under way.
  ~WriteBehind();

  /// Waits until the block under way is written, then starts writing `size` bytes at `data`;
  /// they must stay untouched until the next Start or Wait returns. Returns 0, or the errno of
  /// an earlier write that failed, in which case nothing is started.
  int Start(const char* data, std::size_t size);
  /// Waits until every block given is written; returns 0 or the errno of the failed write.
  int Wait();

 private:
  void Run();
  int WaitLocked(std::unique_lock<std::mutex>& lock);

  const int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* data_ = nullptr;  // the block to write; nullptr when the thread is idle
  std::size_t size_ = 0;
  int error_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once every other member is ready
};

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_WRITE_BEHIND_H_
