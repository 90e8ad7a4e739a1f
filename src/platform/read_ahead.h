// Reading a large file on a second thread: while the reader works through one block, the
// thread reads the next ones and hands the blocks already worked through to a sink (the echo
// of a description), so that neither the system's copies nor the sink's work hold up the
// reader.
#ifndef QUORBEL_PLATFORM_READ_AHEAD_H_
#define QUORBEL_PLATFORM_READ_AHEAD_H_

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace quorbel {

/// Takes bytes in order, in pieces of any size.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

/// Blocks of the file `fd` (which the caller keeps open) in order, read ahead on a thread of
/// its own. Every byte of a block handed out is passed to `sink` on that thread once the
/// reader is done with the block, or by Finish() as far as the reader got in it. Where no
/// thread can be started, the same happens on the reader's thread, with the same result.
class ReadAhead {
 public:
  /// `name` names the file in failure reports; `block` is the size of a read.
  ReadAhead(int fd, std::string name, std::size_t block, ByteSink& sink);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  /// Stops the thread; what it had not passed to the sink stays unpassed.
  ~ReadAhead();

  /// Gives back the block handed out last, read through to its end, and returns the next one;
  /// empty at the end of the file. A failure of reading or of the sink is thrown here, as the
  /// PlatformError (or other exception) that the thread met.
  std::string_view Next();

  /// Ends the reading: the first `used` bytes of the block handed out last go to the sink
  /// (the whole block's are passed anyway if Next() was called after it), then the thread
  /// ends. Throws what the thread met, as Next() does.
  void Finish(std::size_t used);

 private:
  static constexpr std::size_t kSlots = 4;

  void Run();
  // Next() when no thread could be started: the sink is passed the blocks given back, and the
  // next block read, on the caller's thread.
  std::string_view NextWithoutThread();
  // Reads block `b` into its slot: the count read, or -1 with `error` set.
  ssize_t ReadBlock(std::uint64_t b, int& error);
  // Records what ReadBlock(b) gave: the block's size, or the file's end or failure. With
  // mutex_ held, or before the thread starts.
  void Recorded(std::uint64_t b, ssize_t n, int error);

  const int fd_;
  const std::string name_;
  const std::size_t block_;
  ByteSink& sink_;
  std::unique_ptr<char[]> data_;  // kSlots blocks; block i in slot i % kSlots

  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_:
  std::uint64_t read_ = 0;      // blocks read
  std::uint64_t returned_ = 0;  // blocks the reader is done with
  std::size_t sizes_[kSlots] = {};
  bool at_end_ = false;  // the file has no block `read_`
  bool finishing_ = false;
  std::size_t last_used_ = 0;  // with finishing_: bytes of block returned_ to pass
  bool stopping_ = false;
  std::exception_ptr read_failure_;  // the file could not be read beyond block read_
  std::exception_ptr sink_failure_;  // the thread has stopped

  std::uint64_t taken_ = 0;   // blocks handed out; the reader's thread alone
  std::uint64_t passed_ = 0;  // without a thread: blocks passed to the sink
  bool on_thread_ = false;  // a thread was started
  std::thread thread_;
};

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_READ_AHEAD_H_
