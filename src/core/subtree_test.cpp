#include "core/subtree.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/tree_reader.h"
#include "testing/recording_reporter.h"

namespace quorbel {
namespace {

// Every node of a list as "name/children/size", in order.
std::string Listing(const TNode* node, std::size_t count) {
  std::string text;
  for (; node != nullptr && count > 0; node = NextNode(node), --count) {
    text += std::string(std::string_view(node->Info.Name)) + "/" +
            std::to_string(node->ChildCount) + "/" + std::to_string(node->Info.Size) + " ";
  }
  return text;
}

TEST(SubtreeTest, CopiesADirectoryWithEverythingBelowItAndNothingAfter) {
  TreeModel tree;
  RecordingReporter reporter;
  ASSERT_TRUE(
      ReadTreeText("r [ a [ b [ { x , #5 } ] { y , #9 } ] { z , #70 } e [ ] ] ;", tree, reporter));
  struct Case {
    std::size_t index;
    std::size_t size;
    std::string listing;
    std::int64_t max_file;
  };
  const Case cases[] = {
      {0, 7, "r/3/84 a/2/14 b/1/5 x/0/5 y/0/9 z/0/70 e/0/0 ", 70},
      {1, 4, "a/2/14 b/1/5 x/0/5 y/0/9 ", 9},
      {2, 2, "b/1/5 x/0/5 ", 5},
      {6, 1, "e/0/0 ", 0},
      {5, 1, "z/0/70 ", 70},
  };
  for (const Case& c : cases) {
    const TNode* root = NodeAt(tree, c.index);
    ASSERT_NE(root, nullptr) << c.index;
    EXPECT_EQ(SubtreeSize(root), c.size) << c.index;
    const std::unique_ptr<TreeModel> copy = CopySubtree(root);
    EXPECT_EQ(copy->NodeCount(), c.size) << c.index;
    EXPECT_EQ(Listing(copy->FirstNode, 100), c.listing) << c.index;
    EXPECT_EQ(copy->MaxFileSize, c.max_file) << c.index;
  }
  EXPECT_EQ(NodeAt(tree, 7), nullptr);
}

}  // namespace
}  // namespace quorbel
