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

/// Offers huge pages for the whole 2 MiB pages within [data, data + bytes): for a large array
/// of a standard container, right after its room was reserved and before it is written to.
/// Only advice, as for BigBlock.
void OfferHugePages(const void* data, std::size_t bytes);

/// Reserves room for `n` elements in `container` (a vector or string) and offers huge pages
/// for it.
template <typename Container>
void ReserveHuge(Container& container, std::size_t n) {
  container.reserve(n);
  OfferHugePages(container.data(), container.capacity() * sizeof(*container.data()));
}

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_BIG_BLOCK_H_
