#include "layout/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Cone.h"
#include "core/shapes.h"
#include "layout/layouts.h"
#include "layout/values_ahead.h"
#include "platform/textfile.h"
#include "reader/scanpars.h"
#include "testing/compile_layout.h"
#include "testing/recording_reporter.h"
#include "testing/temp_dir.h"
#include "writer/handy.h"

namespace quorbel {
namespace {

using testing_support::CompileLayout;

void Parse(const std::string& description, TreeModel& tree) {
  TextReader input(TextReader::InMemory{}, description);
  std::string echo_text;
  TextWriter echo(&echo_text);
  RecordingReporter reporter;
  ASSERT_TRUE(ParseDescription(input, echo, tree, reporter));
}

TEST(LayoutsTest, ClassicIsTheDefaultAndEveryLayoutCompiles) {
  EXPECT_EQ(LayoutOf(DefaultSettings()), FindLayout("classic"));
  EXPECT_EQ(DefaultSettings().Layout, "classic");
  EXPECT_EQ(Layouts().front().Name, "classic");
  for (const NamedLayout& layout : Layouts()) {
    TGenSettings settings;
    ApplyLayout(layout, settings);
    EXPECT_EQ(LayoutOf(settings), &layout);
    EXPECT_EQ(settings.Layout, layout.Name);
    EXPECT_EQ(FramesWholeTree(settings), layout.FramesView);
    settings.FrameView = true;  // asked for apart, with any layout
    EXPECT_TRUE(FramesWholeTree(settings));
    CompileLayout(layout);
  }
  EXPECT_EQ(FindLayout("Classic"), nullptr);
  EXPECT_EQ(LayoutNames(", ", " or "), "classic, sunflower, sized or bytes");
  EXPECT_EQ(&FolderLayout(), FindLayout("bytes"));
}

// A formula set whose `k`th formula is `text` and the others 0.
FormulaSet OneFormula(int k, std::string text) {
  FormulaSet formulas{};
  bool ok = false;
  CompileExpr(formulas[static_cast<std::size_t>(k)], text, ok);
  EXPECT_TRUE(ok) << text;
  return formulas;
}

// #4 to #8 of every node, read through each formula: the scale and a child's Y and Z give
// the node's own, the cone's X the directory's. A directory of size 0 shares equally, and its
// children's slices lie end to end all the same.
// What a placement keeps (values of formulas that read no sizes, and the results of their
// functions and powers) gives every value to the bit as evaluating afresh, in any order of
// calls, with keys met again, colliding in the tables, and negative zeros apart.
TEST(PlacementTest, KeptValuesAreTheValuesEvaluatedAfresh) {
  std::mt19937 random(3);
  for (const NamedLayout& layout : Layouts()) {
    for (const std::array<std::string_view, 4>& texts :
         {std::array<std::string_view, 4>{layout.ScaleText, layout.TransXText, layout.TransYText,
                                          layout.TransZText},
          std::array<std::string_view, 4>{"sin(0-0*#3)", "exp(#1)^0.5", "cos(#6*1e6)^#4",
                                          "ln(#7)"}}) {
      FormulaSet formulas{};
      // Made before the formulas compile, as a world's writer makes it.
      const Placement placement(formulas);
      for (int k = 0; k < 4; ++k) {
        std::string text(texts[k]);
        bool ok = false;
        CompileExpr(formulas[k], text, ok);
        ASSERT_TRUE(ok) << texts[k];
      }
      std::uniform_int_distribution<int> small(0, 40);
      std::uniform_int_distribution<int> many(0, 9000);
      std::uniform_real_distribution<double> share(0, 1);
      for (int call = 0; call < 60000; ++call) {
        const int k = call % 4;
        const std::int32_t level = small(random);
        const std::int32_t n = call % 3 == 0 ? many(random) : small(random) + 1;
        const std::int32_t i = 1 + (n > 0 ? static_cast<std::int32_t>(random() % n) : 0);
        NodeSizes sizes;
        sizes.Share = call % 5 == 0 ? 0.25 : share(random);
        sizes.Bytes = many(random);
        sizes.Before = share(random) * (1 - sizes.Share);
        sizes.RootShare = sizes.Share * share(random);
        sizes.File = call % 2;
        const double kept = k == 0   ? placement.Scale(level, sizes)
                            : k == 1 ? placement.ConeX(level, n, sizes)
                            : k == 2 ? placement.ChildY(level, n, i, sizes)
                                     : placement.ChildZ(level, n, i, sizes);
        const double afresh =
            EvalExpr(formulas, k, level, k == 0 ? 0 : n, k >= 2 ? i : 0, sizes);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(kept), std::bit_cast<std::uint64_t>(afresh))
            << layout.Name << " formula " << k << ": " << texts[k];
      }
    }
  }
}

// Worked out ahead on any number of threads, every node's values are those of the walk that
// evaluates them as it goes, to the bit; a formula that overflows anywhere leaves none, so
// that the walk after meets the overflow where it always did.
TEST(ValuesAheadTest, TheWalksValuesOnAnyThreadCount) {
  std::string description = "root [";
  for (int d = 0; d < 40; ++d) {
    description += " d" + std::to_string(d) + " [";
    for (int f = 0; f < 500 + 13 * d; ++f) {
      description += " { f" + std::to_string(f) + " , #" + std::to_string((f * 7919 + d) % 10007) +
                     " }";
    }
    description += d % 3 == 0 ? " e [ ] ]" : " ]";
  }
  description += " ] ;";
  TreeModel tree;
  Parse(description, tree);
  ASSERT_GT(tree.NodeCount(), 30000u);
  for (const NamedLayout& layout : Layouts()) {
    const FormulaSet formulas = CompileLayout(layout);
    const Placement placement(formulas);
    const std::vector<PlacedNode> walked = LayOutTree(tree, placement);  // too small to go ahead
    for (unsigned threads : {1u, 2u, 8u}) {
      const std::vector<NodeValues> ahead = internal::AllValuesAhead(tree, placement, threads);
      ASSERT_EQ(ahead.size(), walked.size()) << layout.Name;
      for (std::size_t j = 0; j < walked.size(); ++j) {
        const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
        ASSERT_EQ(bits(ahead[j].Scale), bits(walked[j].Scale)) << layout.Name << " " << j;
        ASSERT_EQ(bits(ahead[j].ConeX), bits(walked[j].ConeX)) << layout.Name << " " << j;
        ASSERT_EQ(bits(ahead[j].LocalY), bits(walked[j].LocalY)) << layout.Name << " " << j;
        ASSERT_EQ(bits(ahead[j].LocalZ), bits(walked[j].LocalZ)) << layout.Name << " " << j;
      }
    }
  }
  FormulaSet overflowing = CompileLayout(*FindLayout("bytes"));
  std::string text = "exp(#5/10)";  // beyond a double from a size of 7,100 on
  bool ok = false;
  CompileExpr(overflowing[2], text, ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(internal::AllValuesAhead(tree, Placement(overflowing), 4).empty());
}

TEST(LayOutTreeTest, SizesAreTheNodesShareBytesSliceAndShareOfTheTree) {
  TreeModel tree;
  Parse("root [ docs [ { a , #30 } { b , #10 } ] none [ { y } { z } ] { c , #60 } ] ;", tree);
  const struct {
    const char* name;
    double values[5];  // #4 to #8
  } expected[] = {
      {"root", {1, 100, 0, 1, 0}},     {"docs", {0.4, 40, 0, 0.4, 0}}, {"a", {0.75, 30, 0, 0.3, 1}},
      {"b", {0.25, 10, 0.75, 0.1, 1}}, {"none", {0, 0, 0.4, 0, 0}},    {"y", {0.5, 0, 0, 0, 1}},
      {"z", {0.5, 0, 0.5, 0, 1}},      {"c", {0.6, 60, 0.4, 0.6, 1}},
  };
  const char* texts[] = {"#4", "#5", "#6", "#7", "#8"};
  for (std::size_t t = 0; t < std::size(texts); ++t) {
    const char* text = texts[t];
    const std::vector<PlacedNode> scaled = LayOutTree(tree, Placement(OneFormula(0, text)));
    const std::vector<PlacedNode> coned = LayOutTree(tree, Placement(OneFormula(1, text)));
    const std::vector<PlacedNode> across_y = LayOutTree(tree, Placement(OneFormula(2, text)));
    const std::vector<PlacedNode> across_z = LayOutTree(tree, Placement(OneFormula(3, text)));
    ASSERT_EQ(scaled.size(), std::size(expected));
    for (std::size_t i = 0; i < scaled.size(); ++i) {
      const auto& e = expected[i];
      const double value = e.values[t];
      ASSERT_EQ(scaled[i].Node->Info.Name, e.name);
      EXPECT_DOUBLE_EQ(scaled[i].Scale, value) << text << " " << e.name;
      if (i > 0) {
        EXPECT_DOUBLE_EQ(across_y[i].LocalY, value) << text << " " << e.name;
        EXPECT_DOUBLE_EQ(across_z[i].LocalZ, value) << text << " " << e.name;
      }
      if (scaled[i].Node->ChildCount > 0) {
        EXPECT_DOUBLE_EQ(coned[i].ConeX, value) << text << " " << e.name;
      }
    }
  }
}

// A share of 0 to 1 even where a hand-made tree's total is smaller than a child's size, and
// a slice that starts inside its directory however the sizes add up.
TEST(ChildSizesTest, SharesAndSlicesStayInsideTheirDirectory) {
  TNode parent;
  parent.Info.Size = 10;
  parent.ChildCount = 2;
  TNode child;
  child.Info.Size = 25;
  EXPECT_EQ(ShareOf(child, &parent), 1);
  EXPECT_EQ(ShareOf(child, nullptr), 1);
  ChildSizes sizes(parent, RootSizes(parent));
  const NodeSizes first = sizes.Next(child);
  EXPECT_EQ(first.Bytes, 25);
  EXPECT_EQ(first.Before, 0);
  EXPECT_EQ(sizes.Next(child).Before, 1);
  TNode huge;
  huge.Info.Size = INT64_MAX;
  parent.Info.Size = INT64_MAX;
  ChildSizes saturating(parent, RootSizes(parent));
  saturating.Next(huge);
  saturating.Next(huge);
  EXPECT_EQ(saturating.Next(huge).Before, 1);
}

// bytes: on a folder of known sizes (one big file, a folder of two files, a nest forty
// folders deep, a folder of 2000 small files), the world seen face on, as a sunburst, gives
// each entry of the root an area that ranks with its bytes, whatever its depth or its number
// of entries: its subtree's shapes painted far to near on a grid across the cones' axis.
TEST(BytesLayoutTest, EachEntrysAreaFaceOnRanksWithItsBytes) {
  std::string description =
      "root [ { big.iso , #500000000 }"
      " \"a b\" [ { photo.jpg , #80000000 } { clip.mp4 , #20000000 } ]";
  std::string nest;
  for (int level = 39; level >= 0; --level) {
    nest = " d" + std::to_string(level) + " [ { part , #" +
           std::to_string(2500000 - level * 50000) + " }" + nest + " ]";
  }
  description += nest + " many [";
  for (int f = 0; f < 2000; ++f) description += " { f" + std::to_string(f) + " , #21000 }";
  description += " ] ] ;";
  TreeModel tree;
  Parse(description, tree);
  const FormulaSet formulas = testing_support::CompileLayout(*FindLayout("bytes"));
  std::vector<PlacedNode> placed = LayOutTree(tree, Placement(formulas));
  // Which entry of the root each node belongs to.
  std::vector<int> entry_of(placed.size(), -1);
  std::vector<std::string> names;
  std::vector<std::int64_t> bytes;
  double lo = 0, hi = 0;
  for (std::size_t i = 1; i < placed.size(); ++i) {
    const PlacedNode& p = placed[i];
    if (p.Parent == 0) {
      names.emplace_back(p.Node->Info.Name);
      bytes.push_back(p.Node->Info.Size);
      entry_of[i] = static_cast<int>(names.size()) - 1;
    } else {
      entry_of[i] = entry_of[static_cast<std::size_t>(p.Parent)];
    }
    lo = std::min({lo, p.Y - p.Scale, p.Z - p.Scale});
    hi = std::max({hi, p.Y + p.Scale, p.Z + p.Scale});
  }
  ASSERT_EQ(names.size(), 4u);
  constexpr int kCells = 600;
  const double cell = (hi - lo) / kCells;
  std::vector<int> owner(static_cast<std::size_t>(kCells) * kCells, -1);
  std::vector<std::size_t> order(placed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The eye beyond the root, looking along the cones: the deepest shapes are the farthest.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return placed[a].X > placed[b].X; });
  for (const std::size_t i : order) {
    if (i == 0) continue;
    const PlacedNode& p = placed[i];
    const bool box = p.Node->Kind != kDirectory;
    const double r = p.Scale * (box ? shapes::kBoxHalfSide : shapes::kSphereRadius);
    const int y0 = std::max(0, static_cast<int>((p.Y - r - lo) / cell));
    const int y1 = std::min(kCells - 1, static_cast<int>((p.Y + r - lo) / cell));
    const int z0 = std::max(0, static_cast<int>((p.Z - r - lo) / cell));
    const int z1 = std::min(kCells - 1, static_cast<int>((p.Z + r - lo) / cell));
    for (int y = y0; y <= y1; ++y) {
      for (int z = z0; z <= z1; ++z) {
        const double dy = lo + (y + 0.5) * cell - p.Y;
        const double dz = lo + (z + 0.5) * cell - p.Z;
        if (box ? std::max(std::fabs(dy), std::fabs(dz)) <= r : dy * dy + dz * dz <= r * r) {
          owner[static_cast<std::size_t>(y) * kCells + static_cast<std::size_t>(z)] = entry_of[i];
        }
      }
    }
  }
  std::vector<int> cells(names.size(), 0);
  for (const int o : owner) {
    if (o >= 0) ++cells[static_cast<std::size_t>(o)];
  }
  for (std::size_t a = 0; a < names.size(); ++a) {
    for (std::size_t b = 0; b < names.size(); ++b) {
      if (bytes[a] > bytes[b]) {
        EXPECT_GT(cells[a], cells[b]) << names[a] << " over " << names[b];
      }
    }
  }
}

// sized: the biggest entry gets the biggest shape in the world (the root, whose share is
// always whole, apart), the smallest keep 0.35 of sunflower's size, and a shape reaches at
// most half way to the next sibling.
TEST(SizedLayoutTest, BiggestEntryHasTheBiggestShape) {
  testing_support::ScopedTempDir dir;
  testing_support::WriteFile("Node/sphere.inc", "Sphere { }\r\n");
  testing_support::WriteFile("Node/box.inc", "Box { }\r\n");
  const std::string description =
      "root [ { small , #10 } src [ { x , #200 } { y , #100 } lib [ { z , #300 } ] ]"
      " { big , #2000 } { empty } ] ;";
  TGenSettings settings = DefaultSettings();
  ApplyLayout(*FindLayout("sized"), settings);
  settings.Background = settings.Connections = settings.Dispose = false;
  settings.Readable = true;
  settings.Precision = 6;
  settings.OutputName = "world.wrl";
  RecordingReporter reporter;
  ASSERT_TRUE(GenerateWorldFromText(settings, description, reporter));
  // Each shape's scale item comes right before its name.
  std::map<std::string, double> scales;
  std::istringstream lines(testing_support::ReadFile("world.wrl"));
  double scale = 0;
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(line.find_first_not_of(' '));
    if (line.starts_with("scale ") && !line.starts_with("scale IS")) {
      scale = std::stod(line.substr(6));
    } else if (line.starts_with("filename \"")) {
      scales[line.substr(10, line.find('"', 10) - 10)] = scale;
    }
  }
  ASSERT_EQ(scales.size(), 9u);
  for (const auto& [name, s] : scales) {
    if (name != "root" && name != "big") {
      EXPECT_LT(s, scales["big"]) << name;
    }
  }
  const double sunflower_level1 = 0.8 / 2;
  EXPECT_NEAR(scales["empty"], 0.35 * sunflower_level1, 1e-6);
  EXPECT_LE(scales["big"], 1.65 * sunflower_level1);
  EXPECT_NEAR(scales["root"], 1.65 * 0.8, 1e-6);
  EXPECT_NEAR(scales["z"], 1.65 * 0.8 / 4, 1e-6);  // alone in its directory
}

// Leaf colours: linear in the size, or in log(1 + size); the start colour for all when no
// file has a size.
TEST(LeafShareTest, LinearOrLogarithmic) {
  const struct {
    std::int64_t size, max;
    bool log;
    double share;
  } cases[] = {
      {0, 1000, false, 0},
      {500, 1000, false, 0.5},
      {1000, 1000, false, 1},
      {0, 1000, true, 0},
      {1000, 1000, true, 1},
      {31, 1023, true, 0.5},         // log 32 / log 1024
      {99, 999'999, true, 1.0 / 3},  // log 100 / log 10^6
      {5, 0, false, 0},
      {5, 0, true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(LeafShare(c.size, c.max, c.log), c.share, 1e-12)
        << c.size << " of " << c.max << (c.log ? " log" : "");
    EXPECT_NEAR(LeafChannel(0, 256, c.size, c.max, c.log), c.share, 1e-12) << c.size;
    EXPECT_NEAR(LeafChannel(255, 0, c.size, c.max, c.log), 255 * (1 - c.share) / 256, 1e-12);
  }
  // The linear channel keeps the world's own steps, to the bit.
  for (std::int64_t size : {0, 1, 7, 333, 1000}) {
    const double t = (0.0 - 255.0) / 1000.0 * static_cast<double>(size) + 255.0;
    EXPECT_EQ(LeafChannel(255, 0, size, 1000), t / 256) << size;
  }
}

// Positions follow the world's nesting: a child's origin is its directory's, moved along X
// by the directory's cone and across it by the child's Y and Z; the first child in the list
// has the highest index.
TEST(LayOutTreeTest, PlacesChildrenAsTheWorldNestsThem) {
  TreeModel tree;
  Parse("root [ sub [ { x } ] { a } ] ;", tree);
  const FormulaSet formulas = CompileLayout(*FindLayout("classic"));
  const std::vector<PlacedNode> placed = LayOutTree(tree, Placement(formulas));
  ASSERT_EQ(placed.size(), 4u);
  const double pi2 = 6.28;
  // sub: child 2 of 2 of the root at level 0; x: child 1 of 1 of sub at level 1.
  const double sub_y = 1.5 * std::sin(pi2 * 2 / 2), sub_z = 1.5 * std::cos(pi2 * 2 / 2);
  const struct {
    const char* name;
    double x, y, z, scale;
    int level, parent;
  } expected[] = {
      {"root", 0, 0, 0, 0.8, 0, -1},
      {"sub", 3, sub_y, sub_z, 0.4, 1, 0},
      {"x", 6, sub_y + 0.75 * std::sin(pi2), sub_z + 0.75 * std::cos(pi2), 0.8 / 3, 2, 1},
      {"a", 3, 1.5 * std::sin(pi2 / 2), 1.5 * std::cos(pi2 / 2), 0.4, 1, 0},
  };
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const auto& e = expected[i];
    const PlacedNode& p = placed[i];
    EXPECT_EQ(p.Node->Info.Name, e.name);
    EXPECT_NEAR(p.X, e.x, 1e-12) << e.name;
    EXPECT_NEAR(p.Y, e.y, 1e-12) << e.name;
    EXPECT_NEAR(p.Z, e.z, 1e-12) << e.name;
    EXPECT_DOUBLE_EQ(p.Scale, e.scale) << e.name;
    EXPECT_EQ(p.Level, e.level) << e.name;
    EXPECT_EQ(p.Parent, e.parent) << e.name;
  }
}

// v turned by `angle` about the unit `axis` (Rodrigues).
std::array<double, 3> Turned(const double axis[3], double angle, std::array<double, 3> v) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dot = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
  const std::array<double, 3> cross = {axis[1] * v[2] - axis[2] * v[1],
                                       axis[2] * v[0] - axis[0] * v[2],
                                       axis[0] * v[1] - axis[1] * v[0]};
  std::array<double, 3> r;
  for (int k = 0; k < 3; ++k) r[k] = v[k] * c + cross[k] * s + axis[k] * dot * (1 - c);
  return r;
}

// Every shape lies inside the view's cone of vision, one of them at its edge; the view has no
// roll and its up stays up.
TEST(FramingViewTest, TakesInEveryShapeAsCloseAsItCan) {
  const double fov = 0.785398;
  std::string wide = "root [";
  for (int i = 0; i < 600; ++i) wide += " { f" + std::to_string(i) + " }";
  wide += " sub [ a [ b [ { c } ] ] ] ] ;";
  const std::string trees[] = {"root [ ] ;", "root [ sub [ { x } ] { a } ] ;", wide};
  for (const NamedLayout& layout : Layouts()) {
    for (const std::string& description : trees) {
      TreeModel tree;
      Parse(description, tree);
      const FormulaSet formulas = CompileLayout(layout);
      const Placement placement(formulas);
      const Viewpoint view = FramingView(tree, placement, fov);
      const auto forward = Turned(view.Axis, view.Angle, {0, 0, -1});
      const auto up = Turned(view.Axis, view.Angle, {0, 1, 0});
      const auto right = Turned(view.Axis, view.Angle, {1, 0, 0});
      EXPECT_GT(up[1], 0.5);
      EXPECT_NEAR(right[1], 0, 1e-9);
      double tightest = 0;
      for (const PlacedNode& p : LayOutTree(tree, placement)) {
        const double reach = p.Scale * shapes::kShapeReach;
        const double v[3] = {p.X - view.Position[0], p.Y - view.Position[1],
                             p.Z - view.Position[2]};
        const auto along = [&v](const std::array<double, 3>& d) {
          return v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
        };
        const double depth = along(forward) - reach;
        ASSERT_GT(depth, 0) << layout.Name << " " << p.Node->Info.Name;
        const double across = std::max(std::fabs(along(up)), std::fabs(along(right))) + reach;
        EXPECT_LE(across, depth * std::tan(fov / 2) + 1e-9) << layout.Name;
        tightest = std::max(tightest, across / (depth * std::tan(fov / 2)));
      }
      EXPECT_GT(tightest, 0.999) << layout.Name << " " << description.substr(0, 30);
    }
  }
}

// The numbers of every "translation" and "scale" item of a readable world, in file order.
std::vector<std::string> PlacementItems(const std::string& world) {
  std::vector<std::string> items;
  std::istringstream lines(world);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    line = line.substr(start);
    if (line.ends_with('\r')) line.pop_back();
    if (line.starts_with("scale IS")) continue;  // the prototypes' own
    if (line.starts_with("translation ") || line.starts_with("scale ")) items.push_back(line);
  }
  return items;
}

// The world's items as the layout says they must read: before each child its place across
// the cone, then its shape's scale, then for a directory with children the cone's X.
std::vector<std::string> ItemsOfLayout(const std::vector<PlacedNode>& placed, int precision) {
  std::vector<std::string> items;
  const auto text = [precision](double x) { return RealText(x, precision); };
  for (const PlacedNode& p : placed) {
    if (p.Parent >= 0) items.push_back("translation 0 " + text(p.LocalY) + " " + text(p.LocalZ));
    const std::string s = text(p.Scale);
    items.push_back("scale " + s + " " + s + " " + s);
    if (p.Node->ChildCount > 0) items.push_back("translation " + text(p.ConeX) + " 0 0");
  }
  return items;
}

// The layout and the world file are one computation: for every node of a few trees, under
// both layouts, the world holds exactly the layout's numbers.
TEST(LayOutTreeTest, WorldHoldsExactlyTheLayoutsNumbers) {
  testing_support::ScopedTempDir dir;
  testing_support::WriteFile("Node/sphere.inc", "Sphere { }\r\n");
  testing_support::WriteFile("Node/box.inc", "Box { }\r\n");
  std::string wide = "root [";
  for (int i = 0; i < 300; ++i)
    wide += " { f" + std::to_string(i) + " , #" + std::to_string(i) + " }";
  wide += " sub [ a [ b [ { c } ] ] ] ] ;";
  const std::string trees[] = {
      testing_support::ReadFile(QUORBEL_SOURCE_DIR "/examples/input.txt"),
      "root [ ] ;",
      wide,
  };
  for (const NamedLayout& layout : Layouts()) {
    for (const std::string& description : trees) {
      TGenSettings settings = DefaultSettings();
      ApplyLayout(layout, settings);
      settings.Background = settings.Connections = settings.Dispose = false;
      settings.Readable = true;
      settings.Precision = 10;
      settings.OutputName = "world.wrl";
      RecordingReporter reporter;
      ASSERT_TRUE(GenerateWorldFromText(settings, description, reporter)) << layout.Name;

      TreeModel tree;
      Parse(description, tree);
      const FormulaSet formulas = CompileLayout(layout);
      const std::vector<PlacedNode> placed = LayOutTree(tree, Placement(formulas));
      EXPECT_EQ(PlacementItems(testing_support::ReadFile("world.wrl")),
                ItemsOfLayout(placed, settings.Precision))
          << layout.Name << " " << description.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace quorbel
