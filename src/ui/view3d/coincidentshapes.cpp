#include "ui/view3d/coincidentshapes.h"

#include <bit>
#include <cmath>
#include <map>
#include <optional>

namespace quorbel {

namespace {

// The classes go up to radii of 2^kMostClasses times the least; larger shapes are always drawn.
constexpr int kMostClasses = 40;

// The cell of a shape, as one number: its class and the cell's two grid numbers; none for a
// shape that is always drawn.
std::optional<std::uint64_t> CellOf(const ShapeSight& s, float least_pixels) {
  if (!(s.pixels >= least_pixels) || !std::isfinite(s.pixels)) return std::nullopt;
  const int k = std::ilogb(s.pixels / least_pixels);
  if (k >= kMostClasses) return std::nullopt;
  const float side = std::ldexp(least_pixels * CoincidentShapes::kCellShare, k);
  const double cx = std::floor(static_cast<double>(s.x) / side);
  const double cy = std::floor(static_cast<double>(s.y) / side);
  // Centres far off the screen (a large shape's part may show) still fit 24 bits a side.
  constexpr double kReach = 1 << 23;
  if (!(std::abs(cx) < kReach && std::abs(cy) < kReach)) return std::nullopt;
  const auto grid = [](double c) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(c) + (1 << 23)) & 0xFFFFFFu;
  };
  return static_cast<std::uint64_t>(k) << 48 | grid(cx) << 24 | grid(cy);
}

// Whether `a` is drawn rather than `b` of one cell: the nearer, the first of equals.
bool Before(const std::vector<ShapeSight>& shapes, std::uint32_t a, std::uint32_t b) {
  return shapes[a].depth < shapes[b].depth || (shapes[a].depth == shapes[b].depth && a < b);
}

}  // namespace

void CoincidentShapes::Choose(const std::vector<ShapeSight>& shapes, float least_pixels,
                              std::vector<bool>& keep) {
  keep.assign(shapes.size(), true);
  const std::size_t size = std::bit_ceil(2 * shapes.size() + 16);
  if (table_.size() != size) table_.resize(size);
  for (Slot& slot : table_) slot.shape = kEmpty;
  const std::size_t mask = size - 1;
  for (std::uint32_t i = 0; i < shapes.size(); ++i) {
    const std::optional<std::uint64_t> key = CellOf(shapes[i], least_pixels);
    if (!key) continue;
    // Fibonacci hashing spreads neighbouring cells over the table.
    std::size_t at = static_cast<std::size_t>((*key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    for (;; at = (at + 1) & mask) {
      Slot& slot = table_[at];
      if (slot.shape == kEmpty) {
        slot = {*key, i};
        break;
      }
      if (slot.key != *key) continue;
      if (Before(shapes, i, slot.shape)) {
        keep[slot.shape] = false;
        slot.shape = i;
      } else {
        keep[i] = false;
      }
      break;
    }
  }
}

namespace internal {
void ChooseCoincidentByMap(const std::vector<ShapeSight>& shapes, float least_pixels,
                           std::vector<bool>& keep) {
  keep.assign(shapes.size(), true);
  std::map<std::uint64_t, std::uint32_t> nearest;
  for (std::uint32_t i = 0; i < shapes.size(); ++i) {
    const std::optional<std::uint64_t> key = CellOf(shapes[i], least_pixels);
    if (!key) continue;
    const auto [at, fresh] = nearest.emplace(*key, i);
    if (!fresh && Before(shapes, i, at->second)) at->second = i;
  }
  for (std::uint32_t i = 0; i < shapes.size(); ++i) {
    const std::optional<std::uint64_t> key = CellOf(shapes[i], least_pixels);
    if (key) keep[i] = nearest.at(*key) == i;
  }
}
}  // namespace internal

}  // namespace quorbel
