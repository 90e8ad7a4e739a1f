#include "platform/write_behind.h"

#include <unistd.h>

#include <cerrno>

namespace quorbel {

WriteBehind::WriteBehind(int fd) : fd_(fd), thread_([this] { Run(); }) {}

WriteBehind::~WriteBehind() {
  {
    std::unique_lock lock(mutex_);
    WaitLocked(lock);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

int WriteBehind::Start(const char* data, std::size_t size) {
  std::unique_lock lock(mutex_);
  if (int error = WaitLocked(lock); error != 0) return error;
  data_ = data;
  size_ = size;
  lock.unlock();
  changed_.notify_all();
  return 0;
}

int WriteBehind::Wait() {
  std::unique_lock lock(mutex_);
  return WaitLocked(lock);
}

int WriteBehind::WaitLocked(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return data_ == nullptr; });
  return error_;
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return data_ != nullptr || stopping_; });
    if (data_ == nullptr) return;  // stopping, and nothing left to write
    const char* data = data_;
    std::size_t left = size_;
    lock.unlock();
    int error = 0;
    while (left > 0) {
      ssize_t n = ::write(fd_, data, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    lock.lock();
    if (error != 0) error_ = error;
    data_ = nullptr;
    changed_.notify_all();
  }
}

}  // namespace quorbel
