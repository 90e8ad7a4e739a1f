// Texts of world items that depend only on a few whole numbers, kept for reuse: a formula's
// value depends on nothing but its parameters, so a tree whose directories repeat their
// shapes repeats these texts, and each is worked out once per world.
#ifndef QUORBEL_WRITER_ITEM_CACHE_H_
#define QUORBEL_WRITER_ITEM_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace quorbel {

/// Maps a key of two whole numbers to a value, within a memory budget: once the values fill
/// it, new keys are no longer kept (Find then misses and the caller works the value out each
/// time), so a tree of unique shapes costs bounded memory and little time. A value kept stays
/// where it is as long as the cache.
template <class Value>
class ItemCache {
 public:
  struct Key {
    std::int32_t a, b;
    bool operator==(const Key&) const = default;
  };

  explicit ItemCache(std::size_t budget_bytes = kDefaultBudget) : budget_(budget_bytes) {}

  /// The value kept for `key`, or null.
  const Value* Find(const Key& key) const {
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  /// Whether `bytes` more fit in the budget.
  bool Fits(std::size_t bytes) const { return used_ + bytes + kEntryBytes <= budget_; }
  /// Keeps `value`, of `bytes` bytes, for `key`, which must not be kept yet, when the budget
  /// allows; returns the value kept, or null.
  const Value* Insert(const Key& key, Value&& value, std::size_t bytes) {
    if (!Fits(bytes)) return nullptr;
    used_ += bytes + kEntryBytes;
    return &map_.emplace(key, std::move(value)).first->second;
  }

  static constexpr std::size_t kDefaultBudget = 16 * 1024 * 1024;

 private:
  static constexpr std::size_t kEntryBytes = 64;  // the map's own share of an entry

  struct Hash {
    std::size_t operator()(const Key& key) const {
      std::uint64_t h = static_cast<std::uint32_t>(key.a);
      h = h * 0x9E3779B97F4A7C15ULL + static_cast<std::uint32_t>(key.b);
      h ^= h >> 29;
      h *= 0xBF58476D1CE4E5B9ULL;
      return static_cast<std::size_t>(h ^ (h >> 32));
    }
  };

  std::size_t budget_;
  std::size_t used_ = 0;
  std::unordered_map<Key, Value, Hash> map_;
};

}  // namespace quorbel

#endif  // QUORBEL_WRITER_ITEM_CACHE_H_
