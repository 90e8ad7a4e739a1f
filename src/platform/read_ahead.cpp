#include "platform/read_ahead.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/platform_error.h"
#include "platform/read_some.h"

namespace quorbel {

ReadAhead::ReadAhead(int fd, std::string name, std::size_t block, ByteSink& sink)
    : fd_(fd),
      name_(std::move(name)),
      block_(block),
      sink_(sink),
      data_(std::make_unique_for_overwrite<char[]>(kSlots * block)) {
  // The first block is read here, while no thread shares the state: the reader can start on
  // it at once instead of waiting for the thread to start and read it.
  int error = 0;
  Recorded(0, ReadBlock(0, error), error);
  try {
    thread_ = std::thread([this] { Run(); });
    on_thread_ = true;
  } catch (const std::system_error&) {
    // No thread to be had (a process limit, no memory for a stack): the reader's own thread
    // reads each block when it wants it, from where the first one ends.
  }
}

std::string_view ReadAhead::NextWithoutThread() {
  for (; passed_ < taken_; ++passed_) {
    sink_.Write({data_.get() + passed_ % kSlots * block_, sizes_[passed_ % kSlots]});
  }
  returned_ = taken_;
  if (read_ == taken_ && !at_end_) {
    int error = 0;
    Recorded(read_, ReadBlock(read_, error), error);
  }
  if (read_ > taken_) {
    const std::uint64_t b = taken_++;
    return {data_.get() + b % kSlots * block_, sizes_[b % kSlots]};
  }
  if (read_failure_) std::rethrow_exception(read_failure_);
  return {};
}

ssize_t ReadAhead::ReadBlock(std::uint64_t b, int& error) {
  const ssize_t n = ReadSome(fd_, data_.get() + b % kSlots * block_, block_);
  error = errno;
  return n;
}

void ReadAhead::Recorded(std::uint64_t b, ssize_t n, int error) {
  if (n > 0) {
    sizes_[b % kSlots] = static_cast<std::size_t>(n);
    ++read_;
  } else {
    at_end_ = true;
    if (n < 0) read_failure_ = std::make_exception_ptr(PlatformError::FromErrno(name_, error));
  }
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::string_view ReadAhead::Next() {
  if (!on_thread_) return NextWithoutThread();
  std::unique_lock lock(mutex_);
  returned_ = taken_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return sink_failure_ || read_ > taken_ || at_end_; });
  if (sink_failure_) std::rethrow_exception(sink_failure_);
  if (read_ > taken_) {
    const std::uint64_t b = taken_++;
    return {data_.get() + b % kSlots * block_, sizes_[b % kSlots]};
  }
  // A block that could not be read is the reader's failure once it wants that block.
  if (read_failure_) std::rethrow_exception(read_failure_);
  return {};
}

void ReadAhead::Finish(std::size_t used) {
  if (!on_thread_) {
    // Every block given back is passed already; the one in hand as far as it was read.
    if (taken_ > passed_ && used > 0) {
      sink_.Write({data_.get() + passed_ % kSlots * block_, used});
    }
    passed_ = taken_;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    // The block handed out last, unless it was given back whole.
    last_used_ = taken_ > returned_ ? used : 0;
  }
  changed_.notify_all();
  thread_.join();
  thread_ = std::thread();  // joined: the destructor has nothing left to wait for
  if (sink_failure_) std::rethrow_exception(sink_failure_);
}

void ReadAhead::Run() {
  std::uint64_t passed = 0;  // blocks passed to the sink
  std::unique_lock lock(mutex_);
  const auto can_read = [&] { return !at_end_ && !finishing_ && read_ - passed < kSlots; };
  const auto pass = [&](std::uint64_t b, std::size_t size) {
    lock.unlock();
    try {
      sink_.Write({data_.get() + b % kSlots * block_, size});
    } catch (...) {
      lock.lock();
      sink_failure_ = std::current_exception();
      return false;
    }
    lock.lock();
    return true;
  };
  for (;;) {
    changed_.wait(lock,
                  [&] { return stopping_ || finishing_ || passed < returned_ || can_read(); });
    if (stopping_) return;
    // The reader waits for nothing but reading: while it has fewer than two blocks ahead of
    // the one it is in, reading comes first.
    const bool reader_short = read_ < returned_ + 2;
    if (passed < returned_ && !(reader_short && can_read())) {
      if (!pass(passed, sizes_[passed % kSlots])) break;
      ++passed;
      continue;
    }
    if (can_read()) {
      const std::uint64_t b = read_;
      lock.unlock();
      int error = 0;
      const ssize_t n = ReadBlock(b, error);
      lock.lock();
      Recorded(b, n, error);
      changed_.notify_all();
      continue;
    }
    // Finishing, every block given back passed: the last one as far as it was read.
    if (last_used_ > 0) pass(passed, last_used_);
    break;
  }
  changed_.notify_all();
}

}  // namespace quorbel
