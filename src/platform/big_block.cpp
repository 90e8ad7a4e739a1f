#include "platform/big_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace quorbel {

BigBlock::BigBlock(std::size_t bytes) : size_(bytes) {
  if (bytes < kHugePage) {
    data_ = static_cast<char*>(::operator new(bytes));
    return;
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  // Mapped a huge page larger, then cut to an aligned block: the system only backs an aligned
  // range with huge pages.
  void* raw = ::mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::size_t tail = kHugePage - (aligned - start);
  if (tail > 0) ::munmap(reinterpret_cast<char*>(aligned) + rounded, tail);
  data_ = reinterpret_cast<char*>(aligned);
  mapped_ = rounded;
  // Only advice: without huge pages the block works all the same.
  ::madvise(data_, mapped_, MADV_HUGEPAGE);
}

void OfferHugePages(const void* data, std::size_t bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + BigBlock::kHugePage - 1) / BigBlock::kHugePage * BigBlock::kHugePage;
  const std::uintptr_t last = (start + bytes) / BigBlock::kHugePage * BigBlock::kHugePage;
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

BigBlock::BigBlock(BigBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

BigBlock& BigBlock::operator=(BigBlock&& other) noexcept {
  if (this != &other) {
    BigBlock old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

BigBlock::~BigBlock() {
  if (data_ == nullptr) return;
  if (mapped_ > 0) {
    ::munmap(data_, mapped_);
  } else {
    ::operator delete(data_);
  }
}

}  // namespace quorbel
