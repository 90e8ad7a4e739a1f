/*
 * Reads descriptions from text and a file into a caller's tree, then checks node counts, the
 * largest file size and the reports. A faulty description must give false and one report; a
 * missing file must throw. Relative names have to resolve inside the temporary directory, whose
 * contents show what a read leaves behind.
 */
#include "reader/tree_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform_error.h"
#include "testing/recording_reporter.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

constexpr const char* kDescription =
    "root [\r\n  docs [ { readme.txt , #120 } ]\r\n  { a , #3 }\r\n  empty [ ]\r\n] ;\r\n";

TEST(TreeReaderTest, ReadsTextIntoTheCallersTree) {
  testing_support::ScopedTempDir dir;
  TreeModel tree;
  RecordingReporter reporter;
  ASSERT_TRUE(ReadTreeText(kDescription, tree, reporter));
  EXPECT_TRUE(reporter.reports.empty());
  // The nodes are root, docs, readme.txt, a and empty; readme.txt lies under docs, so root has
  // three children.
  ASSERT_EQ(tree.NodeCount(), 5u);
  EXPECT_EQ(tree.FirstNode->Info.Name, "root");
  EXPECT_EQ(tree.FirstNode->ChildCount, 3);
  EXPECT_EQ(tree.MaxFileSize, 120);
  // Neither the echo nor a world is written.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TreeReaderTest, ReadsAFileAndEmptiesTheTreeFirst) {
  testing_support::ScopedTempDir dir;
  // The temporary stream closes at the end of this statement, so the text is complete before the
  // read.
  std::ofstream("tree.txt") << "r [ { x , #7 } ] ;";
  TreeModel tree;
  RecordingReporter reporter;
  ASSERT_TRUE(ReadTreeText(kDescription, tree, reporter));
  ASSERT_TRUE(ReadTreeFile("tree.txt", tree, reporter));
  EXPECT_EQ(tree.NodeCount(), 2u);
  // The 120 of the first read must not survive.
  EXPECT_EQ(tree.MaxFileSize, 7);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(TreeReaderTest, FaultyDescriptionIsReportedAsARunReportsIt) {
  TreeModel tree;
  RecordingReporter reporter;
  EXPECT_FALSE(ReadTreeText("root [ { a.txt , #5 } ! ] ;\r\n", tree, reporter));
  ASSERT_EQ(reporter.reports.size(), 1u);
  // Positions count from 1: the ! is character 23.
  EXPECT_EQ(reporter.reports[0].Line1, "Scanning error, position  23 of line    1");
  EXPECT_EQ(reporter.reports[0].Line2, "Token can not start with this.");
  EXPECT_EQ(reporter.reports[0].ButtonKind, TButtonKind::bkAbort);
}

TEST(TreeReaderTest, MissingFileThrows) {
  testing_support::ScopedTempDir dir;
  TreeModel tree;
  RecordingReporter reporter;
  try {
    ReadTreeFile("nosuch.txt", tree, reporter);
    FAIL() << "no failure";
  } catch (const PlatformError& failure) {
    EXPECT_EQ(std::string(failure.what()), "nosuch.txt: No such file or directory");
  }
}

}  // namespace
}  // namespace quorbel
