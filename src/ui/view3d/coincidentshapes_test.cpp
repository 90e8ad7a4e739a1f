// The choice among shapes that stand on one another, against its definition in a std::map.
#include "ui/view3d/coincidentshapes.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace quorbel {
namespace {

TEST(CoincidentShapesTest, ChoosesAsTheDefinitionDoes) {
  std::mt19937 random(7);
  CoincidentShapes chooser;  // one for every round, as a view keeps it
  for (int round = 0; round < 200; ++round) {
    // Few places and sizes, so that cells hold many shapes; some depths equal.
    std::uniform_real_distribution<float> place(-40, 40 + static_cast<float>(round));
    std::uniform_int_distribution<int> size(0, 12);
    std::uniform_int_distribution<int> depth(0, 5);
    std::vector<ShapeSight> shapes(static_cast<std::size_t>(round * 7));
    for (ShapeSight& s : shapes) {
      s = {place(random), place(random), static_cast<float>(depth(random)),
           0.5f * static_cast<float>(1 << size(random) % 9)};
    }
    if (!shapes.empty()) {
      shapes.front().pixels = std::numeric_limits<float>::infinity();
      shapes.back().x = 3e9f;  // far off the view
    }
    std::vector<bool> fast;
    std::vector<bool> slow;
    chooser.Choose(shapes, 1.2f, fast);
    internal::ChooseCoincidentByMap(shapes, 1.2f, slow);
    ASSERT_EQ(fast, slow) << "round " << round;
  }
}

TEST(CoincidentShapesTest, KeepsTheNearestOfAHeapAndEveryShapeApart) {
  const std::vector<ShapeSight> shapes = {
      {100, 100, 5, 10},   // behind the next two
      {100.5f, 100, 4, 11},  // the nearest of the heap
      {100.2f, 100.3f, 4, 12},  // as near, later
      {100, 100, 1, 25},   // of another size: its own
      {140, 100, 9, 10},   // apart
      {100, 100, 0, 1},    // below the least radius: a dot's business
  };
  CoincidentShapes chooser;
  std::vector<bool> keep;
  chooser.Choose(shapes, 1.2f, keep);
  EXPECT_EQ(keep, (std::vector<bool>{false, true, false, true, true, true}));
}

}  // namespace
}  // namespace quorbel
