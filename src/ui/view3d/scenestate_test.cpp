// What the user does to a shown tree, without a display: collapsing hides a subtree and
// finding a node opens its way back, turning counts only the time a subtree runs, and a new
// tree keeps only the state that still applies to it.
#include "ui/view3d/scenestate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace quorbel {
namespace {

struct Row {
  std::uint8_t kind;
  const char* name;
  std::int32_t level, parent;
};

// The nodes of `rows` in `tree`, placed as a layout lists them (where they stand is not read).
std::vector<PlacedNode> Placed(TreeModel& tree, std::initializer_list<Row> rows) {
  std::vector<PlacedNode> placed;
  for (const Row& row : rows) {
    PlacedNode p{};
    p.Node = tree.NewNode(row.kind, row.name);
    p.Level = row.level;
    p.Parent = row.parent;
    placed.push_back(p);
  }
  return placed;
}

// r [ a [ { x } ] { f } b [ ] ], in list order: 0 r, 1 a, 2 x, 3 f, 4 b.
class SceneStateTest : public ::testing::Test {
 protected:
  SceneStateTest() {
    state_.TakeNodes(Placed(tree_, {{kDirectory, "r", 0, -1},
                                    {kDirectory, "a", 1, 0},
                                    {kFile, "x", 2, 1},
                                    {kFile, "f", 1, 0},
                                    {kDirectory, "b", 1, 0}}),
                     true);
  }

  TreeModel tree_;
  SceneState state_;
};

TEST_F(SceneStateTest, KnowsEachSubtreeAndWhatCanCollapse) {
  const std::int32_t ends[] = {5, 3, 3, 4, 5};
  const bool expandable[] = {true, true, false, false, false};  // b has no children
  for (std::int32_t i = 0; i < state_.Count(); ++i) {
    EXPECT_EQ(state_.SubtreeEnd(i), ends[i]) << i;
    EXPECT_EQ(state_.Expandable(i), expandable[i]) << i;
  }
  state_.ToggleCollapsed(4);  // nothing to hide
  state_.ToggleCollapsed(2);
  EXPECT_FALSE(state_.Collapsed(4));
  EXPECT_FALSE(state_.Collapsed(2));
}

TEST_F(SceneStateTest, CollapsingHidesTheSubtreeAndRevealOpensEveryDirectoryAbove) {
  state_.ToggleCollapsed(1);
  state_.ToggleCollapsed(0);
  EXPECT_TRUE(state_.Hidden(2));
  EXPECT_TRUE(state_.Hidden(3));
  EXPECT_FALSE(state_.Hidden(0));
  state_.Reveal(2);
  EXPECT_FALSE(state_.Collapsed(0));
  EXPECT_FALSE(state_.Collapsed(1));
  EXPECT_FALSE(state_.Hidden(2));
  state_.ToggleCollapsed(1);
  state_.Reset();
  EXPECT_FALSE(state_.Collapsed(1));
}

TEST_F(SceneStateTest, OnlyTheTimeASubtreeRunsTurnsIt) {
  state_.ToggleTurning(1, 10.0, 0.5);
  EXPECT_TRUE(state_.Turning(1));
  EXPECT_TRUE(state_.AnyTurning());
  state_.Advance(12.0, 0.5);
  EXPECT_DOUBLE_EQ(state_.Angle(1), 1.0);
  state_.ToggleTurning(1, 13.0, 0.5);  // stops at 1.5
  EXPECT_FALSE(state_.AnyTurning());
  state_.Advance(100.0, 0.5);
  EXPECT_DOUBLE_EQ(state_.Angle(1), 1.5);
  EXPECT_TRUE(state_.AnyTurned());
  state_.ToggleTurning(1, 200.0, 0.5);  // the pause does not count
  state_.Advance(200.0 + 2 * std::numbers::pi + 0.5, 1.0);
  EXPECT_NEAR(state_.Angle(1), 2.0, 1e-9);  // a whole turn and half a radian on
  state_.ToggleTurning(2, 0.0, 1.0);        // a file does not turn
  EXPECT_FALSE(state_.Turning(2));
}

TEST_F(SceneStateTest, ANewTreeKeepsOnlyWhatStillApplies) {
  state_.ToggleCollapsed(1);
  state_.ToggleCollapsed(0);
  state_.ToggleTurning(1, 0.0, 1.0);
  // The same five nodes, but a's file is gone and b holds it: r [ a [ ] b [ { x } ] { f } ].
  TreeModel next;
  state_.TakeNodes(Placed(next, {{kDirectory, "r", 0, -1},
                                 {kDirectory, "a", 1, 0},
                                 {kDirectory, "b", 1, 0},
                                 {kFile, "x", 2, 2},
                                 {kFile, "f", 1, 0}}),
                   true);
  state_.KeepWhatStillApplies();
  EXPECT_TRUE(state_.Collapsed(0));
  EXPECT_FALSE(state_.Collapsed(1));  // now empty
  EXPECT_FALSE(state_.Turning(1));
  EXPECT_FALSE(state_.AnyTurning());
  EXPECT_TRUE(state_.IsDirectory(2));
  EXPECT_FALSE(state_.IsDirectory(3));
}

}  // namespace
}  // namespace quorbel
