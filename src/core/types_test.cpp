#include "core/types.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(SplitColorTest, SplitsIntoRedGreenBlue) {
  const struct {
    std::int32_t color;
    Channels channels;
  } cases[] = {
      {16777215, {255, 255, 255}}, {0, {0, 0, 0}},
      {8421504, {128, 128, 128}},  {65280, {0, 255, 0}},
      {16776960, {0, 255, 255}},   {255, {255, 0, 0}},
  };
  for (const auto& c : cases) {
    Channels got = SplitColor(c.color);
    EXPECT_EQ(got.Red, c.channels.Red) << c.color;
    EXPECT_EQ(got.Green, c.channels.Green) << c.color;
    EXPECT_EQ(got.Blue, c.channels.Blue) << c.color;
  }
}

TEST(TreeModelTest, AppendsInOrderAndFreesEverything) {
  TreeModel tree;
  TNode* root = tree.NewNode(kDirectory, "root");
  TNode* file = tree.NewNode(kFile, "a");
  EXPECT_EQ(tree.FirstNode, root);
  EXPECT_EQ(NextNode(root), file);
  EXPECT_EQ(tree.LastNode, file);
  EXPECT_EQ(file->Info.Name, "a");
  EXPECT_EQ(file->Kind, kFile);
  EXPECT_EQ(file->ChildCount, 0);
  EXPECT_EQ(file->Info.Size, 0);
  EXPECT_TRUE(file->Info.Reserved.empty());
  EXPECT_FALSE(file->Info.ReservedFlag);
  tree.MaxFileSize = 7;
  tree.FreeNodes();
  EXPECT_EQ(tree.FirstNode, nullptr);
  EXPECT_EQ(tree.LastNode, nullptr);
  EXPECT_EQ(tree.NodeCount(), 0u);
  tree.FreeNodes();  // nothing left to free
  tree.Reset();
  EXPECT_EQ(tree.MaxFileSize, 0);
}

// Every node is found again in order across the chunk edges, with its name whatever the
// length of its count (one byte below 255, five from there).
TEST(TreeModelTest, NodesAndNamesSurviveManyChunks) {
  TreeModel tree;
  constexpr int kNodes = 200000;  // past the chunks that grow and several of the largest
  const auto name_of = [](int i) {
    // One name longer than a chunk of names, which takes a chunk of its own.
    if (i == kNodes / 2) return std::string(3 * 1024 * 1024, 'n');
    const std::size_t lengths[] = {1, 254, 255, 256, 4000};
    return i % 97 == 0 ? std::string(lengths[i / 97 % 5], static_cast<char>('a' + i % 26))
                       : "name" + std::to_string(i);
  };
  for (int i = 0; i < kNodes; ++i) {
    tree.NewNode(i % 3 == 0 ? kDirectory : kFile, name_of(i))->Info.Size = i;
  }
  int i = 0;
  for (const TNode* n = tree.FirstNode; n != nullptr; n = NextNode(n), ++i) {
    ASSERT_LT(i, kNodes);
    ASSERT_EQ(n->Info.Name, name_of(i));
    ASSERT_EQ(n->Info.Size, i);
    ASSERT_EQ(n->Kind, i % 3 == 0 ? kDirectory : kFile);
    if (i == kNodes - 1) {
      EXPECT_EQ(n, tree.LastNode);
    }
  }
  EXPECT_EQ(i, kNodes);
  EXPECT_EQ(tree.NodeCount(), static_cast<std::size_t>(kNodes));
  // Emptied, it starts again from nothing.
  tree.FreeNodes();
  const TNode* only = tree.NewNode(kFile, "x");
  EXPECT_EQ(tree.FirstNode, only);
  EXPECT_EQ(NextNode(only), nullptr);
}

}  // namespace
}  // namespace quorbel
