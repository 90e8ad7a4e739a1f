// Memory for the large arrays of a run (a tree's nodes and names), taken from the system in
// blocks that it may back with huge pages: a tree of a million nodes then costs a few dozen
// page faults and unmappings instead of tens of thousands, which in a virtual machine cost
// more than the bytes themselves.
#ifndef QUORBEL_PLATFORM_BIG_BLOCK_H_
#define QUORBEL_PLATFORM_BIG_BLOCK_H_

#include <cstddef>

namespace quorbel {

/// A block of at least `bytes` bytes (contents unspecified), aligned for any object, owned and
/// given back to the system on destruction. Throws std::bad_alloc when the system refuses.
class BigBlock {
 public:
  BigBlock() = default;
  explicit BigBlock(std::size_t bytes);
  BigBlock(BigBlock&& other) noexcept;
  BigBlock& operator=(BigBlock&& other) noexcept;
  ~BigBlock();

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  /// Blocks of this size and above are aligned to it and offered huge pages.
  static constexpr std::size_t kHugePage = 2 * 1024 * 1024;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;   // what the caller asked for
  std::size_t mapped_ = 0; // what the system holds
};

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_BIG_BLOCK_H_
