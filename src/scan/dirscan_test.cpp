#include "scan/dirscan.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/types.h"
#include "reader/scanpars.h"
#include "testing/recording_reporter.h"

namespace quorbel {
namespace {

// root [ big [ f1:500 f2:300 f3:10 ] mid [ g1:100 g2:50 ] "small file":20 tiny:1 empty [] ]
DirTree SampleTree() {
  DirTree tree;
  const DirTree::Index root = tree.AddRoot("root");
  const DirTree::Index big = tree.AddChild(root, "big", true, 0);
  tree.AddChild(root, "empty", true, 0);
  const DirTree::Index mid = tree.AddChild(root, "mid", true, 0);
  tree.AddChild(root, "small file", false, 20);
  tree.AddChild(root, "tiny", false, 1);
  tree.AddChild(big, "f1", false, 500);
  tree.AddChild(big, "f2", false, 300);
  tree.AddChild(big, "f3", false, 10);
  tree.AddChild(mid, "g1", false, 100);
  tree.AddChild(mid, "g2", false, 50);
  tree.SumTotals();
  return tree;
}

// Names the plain alphabet cannot write are quoted, and the reader gives back their bytes.
TEST(DescriptionNameTest, QuotesWhatThePlainAlphabetCannotWriteAndReadsBackEveryByte) {
  struct Case {
    std::string name, written;
  } cases[] = {
      {"readme.txt", "readme.txt"},
      {"x_1.Y9", "x_1.Y9"},
      {"a b", "\"a b\""},
      {"c++", "\"c++\""},
      {"adwaita-icon-theme", "\"adwaita-icon-theme\""},
      {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},
      {"{x},#;[]", "\"{x},#;[]\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"two\nlines\r", "\"two\\nlines\\r\""},
      {"tab\tctrl-z\x1a del\x7f", "\"tab\\x09ctrl-z\\x1A del\\x7F\""},
      {"\xff", "\"\xff\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescriptionName(c.name), c.written) << c.name;
    const std::string text = "r [ { " + c.written + " } " + c.written + " [ ] ] ;";
    TextReader input(TextReader::InMemory{}, text);
    std::string echoed;
    TextWriter echo(&echoed);
    TreeModel model;
    RecordingReporter reporter;
    ASSERT_TRUE(ParseDescription(input, echo, model, reporter)) << c.name;
    EXPECT_EQ(NextNode(model.FirstNode)->Info.Name, c.name);
    EXPECT_EQ(NextNode(NextNode(model.FirstNode))->Info.Name, c.name);
  }
  // A byte 0 (an imported name may hold one) would make the description unreadable.
  EXPECT_EQ(DescriptionName(std::string("a\0b", 3)), "\"a_b\"");
}

TEST(DescriptionTest, FoldsToMaxNodes) {
  const DirTree tree = SampleTree();
  struct Case {
    std::uint64_t max_nodes;
    const char* text;
    DescriptionStats stats;
  } cases[] = {
      // Largest first: empty, of size 0, comes last.
      {0,
       "root [\n"
       "  big [\n"
       "    { f1 , #500 }\n"
       "    { f2 , #300 }\n"
       "    { f3 , #10 }\n"
       "  ]\n"
       "  mid [\n"
       "    { g1 , #100 }\n"
       "    { g2 , #50 }\n"
       "  ]\n"
       "  { \"small file\" , #20 }\n"
       "  { tiny , #1 }\n"
       "  empty [ ]\n"
       "] ;\n",
       {11, 0, 0}},
      {11, nullptr, {11, 0, 0}},  // exactly all: same as 0
      // root and its fold entry, then big 810 with a fold entry of its own, then f1 500.
      {5,
       "root [\n"
       "  big [\n"
       "    { f1 , #500 }\n"
       "    { _more_2_entries , #310 }\n"
       "  ]\n"
       "  { _more_4_entries , #171 }\n"
       "] ;\n",
       {5, 8, 2}},
      // mid, with a fold entry of its own, would make 8: passed over for "small file". f3, the
      // last of big's children, takes the place of big's fold entry.
      {7,
       "root [\n"
       "  big [\n"
       "    { f1 , #500 }\n"
       "    { f2 , #300 }\n"
       "    { f3 , #10 }\n"
       "  ]\n"
       "  { \"small file\" , #20 }\n"
       "  { _more_3_entries , #151 }\n"
       "] ;\n",
       {7, 5, 1}},
      {8,
       "root [\n"
       "  big [\n"
       "    { f1 , #500 }\n"
       "    { f2 , #300 }\n"
       "    { f3 , #10 }\n"
       "  ]\n"
       "  mid [\n"
       "    { _more_2_entries , #150 }\n"
       "  ]\n"
       "  { _more_3_entries , #21 }\n"
       "] ;\n",
       {8, 5, 2}},
      // g2 and f3, the last children of mid and big, take the places of their fold entries.
      {10,
       "root [\n"
       "  big [\n"
       "    { f1 , #500 }\n"
       "    { f2 , #300 }\n"
       "    { f3 , #10 }\n"
       "  ]\n"
       "  mid [\n"
       "    { g1 , #100 }\n"
       "    { g2 , #50 }\n"
       "  ]\n"
       "  { \"small file\" , #20 }\n"
       "  { _more_2_entries , #1 }\n"
       "] ;\n",
       {10, 2, 1}},
      {1,
       "root [\n"
       "  { _more_5_entries , #981 }\n"
       "] ;\n",
       {2, 10, 1}},
  };
  const std::string everything = DescriptionText(tree, 0);
  for (const Case& c : cases) {
    DescriptionStats stats;
    EXPECT_EQ(DescriptionText(tree, c.max_nodes, &stats), c.text ? c.text : everything)
        << c.max_nodes;
    EXPECT_EQ(stats.lines, c.stats.lines) << c.max_nodes;
    EXPECT_EQ(stats.folded_entries, c.stats.folded_entries) << c.max_nodes;
    EXPECT_EQ(stats.fold_entries, c.stats.fold_entries) << c.max_nodes;
  }
}

// Each directory's entries come largest first, a directory by its total, so that the biggest
// stands where a layout puts the first child; equal sizes keep the tree's (name) order, and
// the fold entry stays last.
TEST(DescriptionTest, LargestFirstTiesInTreeOrder) {
  DirTree tree;
  const DirTree::Index root = tree.AddRoot("r");
  tree.AddChild(root, "a", false, 5);
  tree.AddChild(root, "b", false, 7);
  tree.AddChild(root, "c", false, 5);
  const DirTree::Index d = tree.AddChild(root, "d", true, 0);
  tree.AddChild(root, "e", false, 0);
  tree.AddChild(root, "f", false, 5);
  tree.AddChild(d, "x", false, 3);
  tree.AddChild(d, "y", false, 9);
  tree.AddChild(d, "z", false, 3);
  tree.SumTotals();
  EXPECT_EQ(DescriptionText(tree, 0),
            "r [\n"
            "  d [\n"
            "    { y , #9 }\n"
            "    { x , #3 }\n"
            "    { z , #3 }\n"
            "  ]\n"
            "  { b , #7 }\n"
            "  { a , #5 }\n"
            "  { c , #5 }\n"
            "  { f , #5 }\n"
            "  { e , #0 }\n"
            "] ;\n");
  EXPECT_EQ(DescriptionText(tree, 6),
            "r [\n"
            "  d [\n"
            "    { y , #9 }\n"
            "    { _more_2_entries , #6 }\n"
            "  ]\n"
            "  { b , #7 }\n"
            "  { _more_4_entries , #15 }\n"
            "] ;\n");
}

TEST(DescriptionTest, EqualSizesKeepTheEarlierEntry) {
  DirTree tree;
  tree.AddRoot("r");
  for (const char* name : {"a", "b", "c"}) tree.AddChild(DirTree::kRoot, name, false, 5);
  tree.SumTotals();
  EXPECT_EQ(DescriptionText(tree, 3), "r [\n  { a , #5 }\n  { _more_2_entries , #10 }\n] ;\n");
}

TEST(DescriptionTest, EmptyRoot) {
  DirTree tree;
  tree.AddRoot("my dir");
  EXPECT_EQ(DescriptionText(tree, 0), "\"my dir\" [\n] ;\n");
}

// The reader takes every folding of the tree and finds the same totals in it.
TEST(DescriptionTest, ReaderSeesTheSameTotals) {
  const DirTree tree = SampleTree();
  for (std::uint64_t max_nodes : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    DescriptionStats stats;
    TextReader input(TextReader::InMemory{}, DescriptionText(tree, max_nodes, &stats));
    std::string echo_text;
    TextWriter echo(&echo_text);
    TreeModel model;
    RecordingReporter reporter;
    ASSERT_TRUE(ParseDescription(input, echo, model, reporter))
        << max_nodes << (reporter.reports.empty() ? "" : reporter.reports[0].Line1);
    EXPECT_EQ(model.NodeCount(), stats.lines) << max_nodes;
    EXPECT_EQ(model.FirstNode->Info.Size, 981) << max_nodes;
    if (max_nodes != 0) {
      EXPECT_LE(stats.lines, std::max<std::uint64_t>(max_nodes, 2)) << max_nodes;
    }
    // Each directory's total: the sum of its direct children, found in pre-order.
    for (TNode* node = model.FirstNode; node != nullptr; node = NextNode(node)) {
      if (node->Kind != kDirectory) continue;
      std::int64_t sum = 0;
      TNode* child = NextNode(node);
      for (std::int32_t k = 0; k < node->ChildCount; ++k) {
        sum += child->Info.Size;
        // Skip the child's own subtree: count the nodes it still owes.
        std::int64_t owed = child->Kind == kDirectory ? child->ChildCount : 0;
        child = NextNode(child);
        while (owed > 0) {
          owed += (child->Kind == kDirectory ? child->ChildCount : 0) - 1;
          child = NextNode(child);
        }
      }
      EXPECT_EQ(node->Info.Size, sum) << max_nodes << " " << node->Info.Name;
    }
  }
}

}  // namespace
}  // namespace quorbel
