// Shapes that stand on one another on the screen. A directory of a million entries on one
// circle (the classic layout's ring) shows them hundreds to a pixel of its rim, each many
// pixels wide: drawing them all costs a frame a million shapes that the depth test then hides
// but for the nearest. Of the shapes of one size whose centres fall within a small part of
// that size of each other, only the nearest is drawn; what the others would add is a rim a
// fraction of their radius wide, at most.
#ifndef QUORBEL_UI_VIEW3D_COINCIDENTSHAPES_H_
#define QUORBEL_UI_VIEW3D_COINCIDENTSHAPES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorbel {

/// Where a shape shows: its centre in pixels, its depth, and the radius of its picture.
struct ShapeSight {
  float x, y;
  float depth;
  float pixels;
};

/// Picks, among `shapes`, the ones to draw. Shapes fall into size classes by their radius,
/// from `least_pixels` up, each twice the last: [least, 2 least), [2 least, 4 least), ... Two
/// shapes of one class coincide when their centres fall into one square cell of a grid
/// whose side is a quarter of the class's least radius; of the shapes of a cell only the
/// nearest is drawn (the first of equals). A shape of endless radius (it reaches the eye),
/// or of a radius under `least_pixels`, is always drawn.
class CoincidentShapes {
 public:
  /// The side of a class's cells, as a share of its least radius.
  static constexpr float kCellShare = 0.25f;

  /// Sets keep[i] for every shape of `shapes` to draw; `keep` takes their number.
  void Choose(const std::vector<ShapeSight>& shapes, float least_pixels, std::vector<bool>& keep);

 private:
  struct Slot {
    std::uint64_t key;
    std::uint32_t shape;  // kEmpty for none
  };
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  std::vector<Slot> table_;  // open addressing, a power of two in size
};

namespace internal {
/// Choose by the definition, every cell in a std::map: the twin that tests it.
void ChooseCoincidentByMap(const std::vector<ShapeSight>& shapes, float least_pixels,
                           std::vector<bool>& keep);
}  // namespace internal

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_COINCIDENTSHAPES_H_
