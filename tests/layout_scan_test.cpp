// Layouts on real folders: a scanned folder with hundreds of files in one directory keeps every
// sibling apart, and --dir lays a folder out as scan followed by --layout bytes does.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "layout/layout.h"
#include "layout/layouts.h"
#include "platform/textfile.h"
#include "reader/scanpars.h"
#include "run_conetree.h"
#include "testing/compile_layout.h"
#include "testing/recording_reporter.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

using testing_support::Outcome;
using testing_support::ReadFile;
using testing_support::RunConetree;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

// Radius of the sphere around each shipped shape at scale 1: the directory's sphere, and the
// file's box of 0.7 from its centre to a corner.
constexpr double kDirectoryRadius = 0.5;
const double kFileRadius = 0.35 * std::sqrt(3.0);

// A folder of about 2,450 entries: one directory of 600 files beside 30 of 60 files each, in
// two levels; the big directory's files are the largest, so folding keeps them all.
void MakeFolder() {
  for (int i = 0; i < 600; ++i)
    WriteFile("tree/big/f" + std::to_string(i), std::string(100 + i % 97, 'x'));
  for (int d = 0; d < 30; ++d) {
    const std::string dir = "tree/d" + std::to_string(d) + (d % 2 ? "/inner/" : "/");
    for (int i = 0; i < 60; ++i) WriteFile(dir + "g" + std::to_string(i), std::string(i + d, 'y'));
  }
}

using testing_support::CompileLayout;

class LayoutScanTest : public testing::Test {
 protected:
  ScopedTempDir dir_;
};

// sunflower and sized, whose shapes grow with their share, alike.
TEST_F(LayoutScanTest, SiblingsStayApartInAFolderOfTwoThousandEntries) {
  MakeFolder();
  const Outcome scan = RunConetree("scan tree -o tree.txt", "");
  ASSERT_EQ(scan.status, 0) << scan.err;

  TreeModel tree;
  TextReader input("tree.txt");
  std::string echo_text;
  TextWriter echo(&echo_text);
  RecordingReporter reporter;
  ASSERT_TRUE(ParseDescription(input, echo, tree, reporter));
  ASSERT_EQ(tree.NodeCount(), 2000u);

  for (const char* name : {"sunflower", "sized"}) {
    const FormulaSet formulas = CompileLayout(*FindLayout(name));
    const std::vector<PlacedNode> placed = LayOutTree(tree, Placement(formulas));
    // Siblings by directory.
    std::vector<std::vector<std::size_t>> children(placed.size());
    for (std::size_t i = 1; i < placed.size(); ++i) {
      children[static_cast<std::size_t>(placed[i].Parent)].push_back(i);
    }
    std::size_t largest = 0;
    int overlaps = 0;
    for (const auto& siblings : children) {
      largest = std::max(largest, siblings.size());
      for (std::size_t a = 0; a < siblings.size(); ++a) {
        for (std::size_t b = a + 1; b < siblings.size(); ++b) {
          const PlacedNode& p = placed[siblings[a]];
          const PlacedNode& q = placed[siblings[b]];
          const auto radius = [](const PlacedNode& n) {
            return n.Scale * (n.Node->Kind == kDirectory ? kDirectoryRadius : kFileRadius);
          };
          const double distance = std::hypot(p.X - q.X, p.Y - q.Y, p.Z - q.Z);
          if (distance < radius(p) + radius(q) && ++overlaps <= 5) {
            ADD_FAILURE() << name << ": " << p.Node->Info.Name << " and " << q.Node->Info.Name
                          << " overlap: " << distance << " apart";
          }
        }
      }
    }
    EXPECT_EQ(overlaps, 0) << name;
    EXPECT_GE(largest, 590u) << name;  // the big directory is there, nearly whole
  }
}

TEST_F(LayoutScanTest, DirIsScanThenBytes) {
  MakeFolder();
  const Outcome dir = RunConetree("--dir tree -o dir.wrl", "");
  ASSERT_EQ(dir.status, 0) << dir.err;
  const Outcome scan = RunConetree("scan tree -o tree.txt", "");
  ASSERT_EQ(scan.status, 0) << scan.err;
  const Outcome layout = RunConetree("--layout bytes tree.txt -o layout.wrl", "");
  ASSERT_EQ(layout.status, 0) << layout.err;
  EXPECT_EQ(ReadFile("dir.wrl"), ReadFile("layout.wrl"));
  // A formula or a layout given to --dir is kept.
  const Outcome classic = RunConetree("--dir tree --layout classic -o classic.wrl", "");
  ASSERT_EQ(classic.status, 0) << classic.err;
  const Outcome plain = RunConetree("tree.txt -o plain.wrl", "");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(ReadFile("classic.wrl"), ReadFile("plain.wrl"));
  EXPECT_NE(ReadFile("classic.wrl"), ReadFile("dir.wrl"));
}

}  // namespace
}  // namespace quorbel
