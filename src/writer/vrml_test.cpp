#include "writer/vrml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform_error.h"
#include "writer/writer_test_support.h"

namespace quorbel {
namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;
using writer_testing::CrLfLines;
using writer_testing::ReportTexts;
using writer_testing::ScratchDir;

struct ItemCase {
  const char* name;
  bool readable;
  std::string written;
};

// Opening and closing items, an item that begins with a blank, one made of pieces and a
// header item inside a level, in both forms.
TEST(ItemWriterTest, ReadableAndPacked) {
  const ItemCase cases[] = {
      {"readable", true,
       "#VRML V2.0 utf8\r\nGroup {\r\n   children [\r\n       filename \"a\"\r\n"
       "      DEF Touch12 TouchSensor { }\r\n      # note\r\n   ]\r\n}\r\n"},
      {"packed", false,
       "#VRML V2.0 utf8\r\nGroup { children [  filename \"a\" DEF Touch12 TouchSensor { } "
       "      # note\r\n] } "},
  };
  for (const ItemCase& c : cases) {
    std::string out;
    TextWriter file(&out);
    ItemWriter items(file, c.readable);
    items.WriteItem(0, "#VRML V2.0 utf8");
    items.WriteItem(+1, "Group {");
    items.WriteItem(+1, "children [");
    EXPECT_EQ(items.IndentLevel(), 2) << c.name;
    items.WriteItem(0, " filename \"a\"");
    items.WriteItem(0, {"DEF Touch", "12", " TouchSensor { }"});
    items.WriteItem(0, "# note");
    items.WriteItem(-1, "]");
    items.WriteItem(-1, "}");
    EXPECT_EQ(items.IndentLevel(), 0) << c.name;
    file.Close();
    EXPECT_EQ(out, c.written) << c.name;
  }
}

// One node of a tree built by hand, in pre-order.
struct NodeRow {
  std::uint8_t kind;
  std::string name;
  std::int32_t children;
  std::int64_t size;
};

void BuildTree(TreeModel& tree, const std::vector<NodeRow>& rows) {
  tree.Reset();
  for (const NodeRow& row : rows) {
    TNode* node = tree.NewNode(row.kind, row.name);
    node->ChildCount = row.children;
    node->Info.Size = row.size;
    if (row.kind == kFile && row.size > tree.MaxFileSize) tree.MaxFileSize = row.size;
  }
  tree.LastNode = tree.FirstNode;  // where the parser leaves it
}

// root [ { a.txt , #10 } { b.txt , #20 } ] ;
const std::vector<NodeRow> kTwoFiles = {
    {kDirectory, "root", 2, 30}, {kFile, "a.txt", 0, 10}, {kFile, "b.txt", 0, 20}};

// root [ docs [ { readme.txt , #120 } { notes , #30 } ] { empty } src [ ] ] ;
const std::vector<NodeRow> kDocsTree = {{kDirectory, "root", 3, 150},  {kDirectory, "docs", 2, 150},
                                        {kFile, "readme.txt", 0, 120}, {kFile, "notes", 0, 30},
                                        {kFile, "empty", 0, 0},        {kDirectory, "src", 0, 0}};

// The include files of the default settings, each one recognisable line.
void WriteFixtureIncludes(const ScratchDir& dir) {
  WriteFile(dir.path() / "Bckgrnd" / "bckgrnd1.inc", "BG\r\n");
  WriteFile(dir.path() / "Node" / "sphere.inc", "SPHERE\r\n");
  WriteFile(dir.path() / "Node" / "box.inc", "BOX\r\n");
  WriteFile(dir.path() / "Inc" / "connect.inc", "CONNECT\r\n");
  WriteFile(dir.path() / "Inc" / "toggle.inc", "TOGGLE\r\n");
  WriteFile(dir.path() / "Inc" / "hud.inc", "HUD\r\n");
  WriteFile(dir.path() / "Inc" / "rotate.inc", "ROTATE\r\n");
}

struct WorldResult {
  bool RunOk;
  std::vector<std::string> reports;  // ReportTexts
  std::string world;
};

WorldResult Write(const TGenSettings& settings, const std::vector<NodeRow>& rows) {
  TreeModel tree;
  BuildTree(tree, rows);
  RecordingReporter reporter;
  bool run_ok = true;
  WriteWorld(settings, tree, reporter, run_ok);
  return {run_ok, ReportTexts(reporter.reports), ReadFile(settings.OutputName)};
}

TGenSettings ReadableDefaults() {
  TGenSettings settings = DefaultSettings();
  settings.Readable = true;
  return settings;
}

// Header, background and prototypes of a readable world, up to the include files that follow
// the prototypes.
const std::vector<std::string> kReadableStart = {
    "#VRML V2.0 utf8",
    "#",
    "# Quorbel0.12",
    "WorldInfo {",
    "   title \"Cone Trees\"",
    "   info [\"Quorbel world\"]",
    "}",
    "BG",
    "PROTO DrawDir [ field SFVec3f scale 1 1 1",
    "             field MFString filename \"\" ] {",
    "   Transform {",
    "      scale IS scale",
    "      children [",
    "SPHERE",
    "      ]",
    "   }",
    "}",
    "PROTO DrawFile [ field SFVec3f scale 1 1 1",
    "                 field MFString filename \"\"",
    "                 field SFColor leafColor 0 0 1",
    "]",
    "{",
    "   Transform {",
    "      scale IS scale",
    "      children [",
    "BOX",
    "      ]",
    "   }",
    "}",
};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(WriteWorldTest, TwoFilesWithDefaultsReadable) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  WorldResult result = Write(ReadableDefaults(), kTwoFiles);
  EXPECT_TRUE(result.RunOk);
  EXPECT_TRUE(result.reports.empty());
  EXPECT_EQ(result.world,
            CrLfLines(Joined(
                kReadableStart,
                {
                    "CONNECT",
                    "TOGGLE",
                    "Group {",
                    "   children [",
                    "      DEF Touch0 TouchSensor { }",
                    "      DEF Toggle0 ToggleScript { }",
                    "      DrawDir {",
                    "         scale 0.80 0.80 0.80",
                    "         filename \"root\"",
                    "      }",
                    "      DEF Switch0 Switch {",
                    "         whichChoice 0",
                    "         choice [",
                    "            Transform {",
                    "               translation 3.00 0 0",
                    "               children [",
                    "                  Transform {",
                    "                     translation 0 -0.00 1.50",
                    "                     children [",
                    "                        ConnectionLine { point [ 0 0 0, -3.00 0.00 -1.50 ] }",
                    "                        DEF Touch1 TouchSensor { }",
                    "                        DrawFile {",
                    "                           scale 0.40 0.40 0.40",
                    "                           filename \"a.txt\"",
                    "                        }",
                    "                     ]",
                    "                  }",
                    "                  Transform {",
                    "                     translation 0 0.00 -1.50",
                    "                     children [",
                    "                        ConnectionLine { point [ 0 0 0, -3.00 -0.00 1.50 ] }",
                    "                        DEF Touch2 TouchSensor { }",
                    "                        DrawFile {",
                    "                           scale 0.40 0.40 0.40",
                    "                           filename \"b.txt\"",
                    "                        }",
                    "                     ]",
                    "                  }",
                    "               ]",
                    "            }",
                    "         ]",
                    "      }",
                    "   ]",
                    "}",
                    "ROUTE Touch0.isActive TO Toggle0.aBool",
                    "ROUTE Toggle0.whichChoice TO Switch0.whichChoice",
                })));
}

TEST(WriteWorldTest, TwoFilesWithEveryOptionReadable) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.Hud = settings.Rotate = settings.ColorLeaf = true;
  settings.SizeUnit = "KB";
  WorldResult result = Write(settings, kTwoFiles);
  EXPECT_TRUE(result.RunOk);
  EXPECT_TRUE(result.reports.empty());
  EXPECT_EQ(result.world,
            CrLfLines(Joined(
                kReadableStart,
                {
                    "CONNECT",
                    "TOGGLE",
                    "HUD",
                    "ROTATE",
                    "Group {",
                    "   children [",
                    "      DEF Touch0 TouchSensor { }",
                    "      DEF Toggle0 ToggleScript { }",
                    "      DEF ShowFilename0 ShowFilename {",
                    "          filename \"root\"",
                    "          filesize \"30 KB\"",
                    "      }",
                    "      DEF Rotate0 RotateProto {",
                    "         nrChildren 2",
                    "         rotateSpeed 1.00",
                    "      }",
                    "      DrawDir {",
                    "         scale 0.80 0.80 0.80",
                    "         filename \"root\"",
                    "      }",
                    "      DEF Switch0 Switch {",
                    "         whichChoice 0",
                    "         choice [",
                    "            DEF Trans0 Transform {",
                    "               translation 3.00 0 0",
                    "               children [",
                    "                  Transform {",
                    "                     translation 0 -0.00 1.50",
                    "                     children [",
                    "                        ConnectionLine { point [ 0 0 0, -3.00 0.00 -1.50 ] }",
                    "                        DEF Touch1 TouchSensor { }",
                    "                        DEF ShowFilename1 ShowFilename {",
                    "                            filename \"a.txt\"",
                    "                            filesize \"10 KB\"",
                    "                        }",
                    "                        DrawFile {",
                    "                           leafColor 0.50 0.50 0.50",
                    "                           scale 0.40 0.40 0.40",
                    "                           filename \"a.txt\"",
                    "                        }",
                    "                     ]",
                    "                  }",
                    "                  Transform {",
                    "                     translation 0 0.00 -1.50",
                    "                     children [",
                    "                        ConnectionLine { point [ 0 0 0, -3.00 -0.00 1.50 ] }",
                    "                        DEF Touch2 TouchSensor { }",
                    "                        DEF ShowFilename2 ShowFilename {",
                    "                            filename \"b.txt\"",
                    "                            filesize \"20 KB\"",
                    "                        }",
                    "                        DrawFile {",
                    "                           leafColor 0.00 0.00 0.00",
                    "                           scale 0.40 0.40 0.40",
                    "                           filename \"b.txt\"",
                    "                        }",
                    "                     ]",
                    "                  }",
                    "               ]",
                    "            }",
                    "         ]",
                    "      }",
                    "   ]",
                    "}",
                    "ROUTE Touch0.isActive TO Toggle0.aBool",
                    "ROUTE Toggle0.whichChoice TO Switch0.whichChoice",
                    "ROUTE Touch0.isOver TO ShowFilename0.aBool",
                    "ROUTE ShowFilename0.string TO HudText.string",
                    "ROUTE Touch0.isActive TO Rotate0.aBool",
                    "ROUTE Rotate0.set_rotation TO Trans0.set_rotation",
                    "ROUTE Touch1.isOver TO ShowFilename1.aBool",
                    "ROUTE ShowFilename1.string TO HudText.string",
                    "ROUTE Touch2.isOver TO ShowFilename2.aBool",
                    "ROUTE ShowFilename2.string TO HudText.string",
                })));
}

TEST(WriteWorldTest, TwoFilesPacked) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  WorldResult result = Write(DefaultSettings(), kTwoFiles);
  EXPECT_TRUE(result.RunOk);
  const std::string blanks14(14, ' '), blanks15(15, ' ');
  EXPECT_EQ(result.world,
            "#VRML V2.0 utf8\r\n#\r\n# Quorbel0.12\r\n"
            "WorldInfo { title \"Cone Trees\" info [\"Quorbel world\"] } BG\r\n"
            "PROTO DrawDir [ field SFVec3f scale 1 1 1" +
                blanks14 +
                "field MFString filename \"\" ] { Transform { scale IS scale children [ SPHERE\r\n"
                "] } } PROTO DrawFile [ field SFVec3f scale 1 1 1" +
                blanks15 + "field MFString filename \"\"" + blanks15 +
                "field SFColor leafColor 0 0 1 ] { Transform { scale IS scale children [ BOX\r\n"
                "] } } CONNECT\r\n"
                "TOGGLE\r\n"
                "Group { children [ DEF Touch0 TouchSensor { } DEF Toggle0 ToggleScript { } "
                "DrawDir { scale 0.80 0.80 0.80 filename \"root\" } "
                "DEF Switch0 Switch { whichChoice 0 choice [ "
                "Transform { translation 3.00 0 0 children [ "
                "Transform { translation 0 -0.00 1.50 children [ "
                "ConnectionLine { point [ 0 0 0, -3.00 0.00 -1.50 ] } DEF Touch1 TouchSensor { } "
                "DrawFile { scale 0.40 0.40 0.40 filename \"a.txt\" } ] } "
                "Transform { translation 0 0.00 -1.50 children [ "
                "ConnectionLine { point [ 0 0 0, -3.00 -0.00 1.50 ] } DEF Touch2 TouchSensor { } "
                "DrawFile { scale 0.40 0.40 0.40 filename \"b.txt\" } ] } ] } ] } ] } "
                "ROUTE Touch0.isActive TO Toggle0.aBool "
                "ROUTE Toggle0.whichChoice TO Switch0.whichChoice ");
}

TEST(WriteWorldTest, RoutesAreNumberedInListOrderDeepInTheTree) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.Hud = settings.Rotate = true;
  WorldResult result = Write(settings, kDocsTree);
  std::string_view world = result.world;
  const std::string level14(42, ' ');  // notes is at depth 2, six levels per depth
  EXPECT_NE(
      world.find(level14 + "DEF Touch3 TouchSensor { }\r\n" + level14 +
                 "DEF ShowFilename3 ShowFilename {\r\n" + level14 + "    filename \"notes\"\r\n"),
      std::string_view::npos);
  // src (node 5) has no children: its Toggle and Rotate nodes exist, its routes do not.
  EXPECT_NE(world.find("DEF Toggle5 ToggleScript { }"), std::string_view::npos);
  EXPECT_NE(world.find("DEF Rotate5 RotateProto {\r\n" + std::string(27, ' ') + "nrChildren 0\r\n"),
            std::string_view::npos);
  std::string_view routes = world.substr(world.find("ROUTE"));
  EXPECT_EQ(routes, CrLfLines({
                        "ROUTE Touch0.isActive TO Toggle0.aBool",
                        "ROUTE Toggle0.whichChoice TO Switch0.whichChoice",
                        "ROUTE Touch0.isOver TO ShowFilename0.aBool",
                        "ROUTE ShowFilename0.string TO HudText.string",
                        "ROUTE Touch0.isActive TO Rotate0.aBool",
                        "ROUTE Rotate0.set_rotation TO Trans0.set_rotation",
                        "ROUTE Touch1.isActive TO Toggle1.aBool",
                        "ROUTE Toggle1.whichChoice TO Switch1.whichChoice",
                        "ROUTE Touch1.isOver TO ShowFilename1.aBool",
                        "ROUTE ShowFilename1.string TO HudText.string",
                        "ROUTE Touch1.isActive TO Rotate1.aBool",
                        "ROUTE Rotate1.set_rotation TO Trans1.set_rotation",
                        "ROUTE Touch2.isOver TO ShowFilename2.aBool",
                        "ROUTE ShowFilename2.string TO HudText.string",
                        "ROUTE Touch3.isOver TO ShowFilename3.aBool",
                        "ROUTE ShowFilename3.string TO HudText.string",
                        "ROUTE Touch4.isOver TO ShowFilename4.aBool",
                        "ROUTE ShowFilename4.string TO HudText.string",
                        "ROUTE Touch5.isOver TO ShowFilename5.aBool",
                        "ROUTE ShowFilename5.string TO HudText.string",
                    }));
}

TEST(WriteWorldTest, EventsComeFromSettings) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.Hud = settings.Rotate = true;
  settings.ToggleEvent = "isOver";
  settings.HudEvent = "isActive";
  settings.RotateEvent = "isOver";
  WorldResult result = Write(settings, {{kDirectory, "root", 1, 0}, {kFile, "f", 0, 0}});
  std::string_view world = result.world;
  EXPECT_EQ(world.substr(world.find("ROUTE")),
            CrLfLines({
                "ROUTE Touch0.isOver TO Toggle0.aBool",
                "ROUTE Toggle0.whichChoice TO Switch0.whichChoice",
                "ROUTE Touch0.isActive TO ShowFilename0.aBool",
                "ROUTE ShowFilename0.string TO HudText.string",
                "ROUTE Touch0.isOver TO Rotate0.aBool",
                "ROUTE Rotate0.set_rotation TO Trans0.set_rotation",
                "ROUTE Touch1.isActive TO ShowFilename1.aBool",
                "ROUTE ShowFilename1.string TO HudText.string",
            }));
}

TEST(WriteWorldTest, EmptyRootWithDisposeAndRotateHasNoRoutes) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.Rotate = true;
  WorldResult result = Write(settings, {{kDirectory, "root", 0, 0}});
  EXPECT_TRUE(result.RunOk);
  std::string_view world = result.world;
  EXPECT_EQ(world.substr(world.find("Group {")), CrLfLines({
                                                     "Group {",
                                                     "   children [",
                                                     "      DEF Touch0 TouchSensor { }",
                                                     "      DEF Toggle0 ToggleScript { }",
                                                     "      DEF Rotate0 RotateProto {",
                                                     "         nrChildren 0",
                                                     "         rotateSpeed 1.00",
                                                     "      }",
                                                     "      DrawDir {",
                                                     "         scale 0.80 0.80 0.80",
                                                     "         filename \"root\"",
                                                     "      }",
                                                     "   ]",
                                                     "}",
                                                 }));
}

TEST(WriteWorldTest, WithoutInteractionNoNamesNoRoutesNoIncFiles) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  std::filesystem::remove_all(dir.path() / "Inc");  // a read of any of them would report
  for (bool connections : {false, true}) {
    TGenSettings settings = ReadableDefaults();
    settings.Dispose = false;
    settings.Connections = connections;
    std::filesystem::create_directories(dir.path() / "Inc");
    if (connections) WriteFile(dir.path() / "Inc" / "connect.inc", "CONNECT\r\n");
    WorldResult result = Write(settings, kDocsTree);
    EXPECT_TRUE(result.RunOk) << connections;
    EXPECT_TRUE(result.reports.empty()) << connections;
    EXPECT_EQ(result.world.find("DEF"), std::string::npos) << connections;
    EXPECT_EQ(result.world.find("ROUTE"), std::string::npos) << connections;
    EXPECT_TRUE(result.world.ends_with("      }\r\n   ]\r\n}\r\n")) << connections;
    EXPECT_EQ(result.world.find("ConnectionLine") != std::string::npos, connections);
  }
}

TEST(WriteWorldTest, HudWithoutSizeUnit) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.Hud = true;
  settings.Dispose = false;
  WorldResult result = Write(settings, kTwoFiles);
  EXPECT_NE(result.world.find("      DEF ShowFilename0 ShowFilename {\r\n"
                              "          filename \"root\"\r\n"
                              "          filesize \"30 \"\r\n"
                              "      }\r\n"),
            std::string::npos);
  EXPECT_EQ(result.world.find("Toggle"), std::string::npos);
  EXPECT_EQ(result.world.find("Switch"), std::string::npos);
}

// A random tree of about `count` nodes in pre-order: directories of a few children, now and
// then a big one, a dozen levels at most, so that cone and child shapes repeat and vary.
std::vector<NodeRow> RandomTree(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<NodeRow> rows;
  struct Open {
    std::size_t row;
    std::int32_t left;
  };
  std::vector<Open> open;
  auto add_directory = [&](std::int32_t depth) {
    const bool big = depth == 0 || random() % 20 == 0;
    std::int32_t children = big ? 50 + static_cast<std::int32_t>(random() % 300)
                                : static_cast<std::int32_t>(random() % 9);
    if (depth >= 12 || rows.size() + static_cast<std::size_t>(children) >= count) children = 0;
    rows.push_back({kDirectory, "dir" + std::to_string(rows.size()), children, 0});
    if (children > 0) open.push_back({rows.size() - 1, children});
  };
  add_directory(0);
  while (!open.empty()) {
    if (open.back().left == 0) {
      open.pop_back();
      continue;
    }
    --open.back().left;
    if (random() % 3 == 0) {
      add_directory(static_cast<std::int32_t>(open.size()));
    } else {
      rows.push_back({kFile, "f" + std::to_string(rows.size()), 0,
                      static_cast<std::int64_t>(random() % 1000000)});
    }
  }
  return rows;
}

// `rows` with every directory's size the sum of its children's, as the reader leaves them.
std::vector<NodeRow> WithTotals(std::vector<NodeRow> rows) {
  struct Open {
    std::size_t row;
    std::int32_t left;
  };
  std::vector<Open> open;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    while (!open.empty() && open.back().left == 0) open.pop_back();
    if (!open.empty()) --open.back().left;
    if (rows[i].kind == kDirectory) rows[i].size = 0;
    for (const Open& o : open) rows[o.row].size += rows[i].kind == kFile ? rows[i].size : 0;
    if (rows[i].children > 0) open.push_back({i, rows[i].children});
  }
  return rows;
}

// The caches of formula texts change no byte: a world of a random tree of 100,000 nodes, under
// the layouts and readable or packed, is the same with and without. Formulas that read the
// node's sizes must pass the caches by, cones and children's connection lines too; their
// values, worked out ahead on several threads, are those worked out as the world is written,
// and so is the whole-tree viewpoint made of them.
TEST(WriteWorldTest, CachesChangeNoByte) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TreeModel tree;
  BuildTree(tree, WithTotals(RandomTree(100'000, 7)));
  ASSERT_GT(tree.NodeCount(), 90'000u);
  TGenSettings settings = DefaultSettings();
  settings.ColorLeaf = true;  // every number of the world that the formulas do not give
  settings.FrameView = true;
  const struct {
    const char* name;
    const char* scale;
    const char* x;
    const char* y;
    bool readable;
  } cases[] = {
      {"classic", "0.8 / ( #1 + 1 )", "3", "1.5/(#1+1)*sin(6.28*#3/#2)", false},
      {"sunflower", "0.8 / ( #1 + 1 )", "1 + #2^0.5/(#1+2)", "#3^0.5/(#1+2)*sin(2.39996*#3)", true},
      {"sized", "0.8 / ( #1 + 1 ) * ( 0.35 + 1.3 * #4^(1/3) )", "1 + #2^0.5/(#1+2)",
       "#3^0.5/(#1+2)*sin(2.39996*#3)", false},
      {"cone by size", "0.8 / ( #1 + 1 )", "1 + #5/1e6", "#3^0.5/(#1+2)*sin(2.39996*#3)", true},
      {"place by share", "0.8 / ( #1 + 1 )", "3", "#4", false},
      {"bytes", "1.5 * ( 0.00032 + #7 * ( #8 + ( 1 - #8 ) * exp(0-0.693147*(#1+1)) ) )^0.5",
       "exp(0-0.356675*#1) * ( 0.05 + 2.75 * #7^0.5 )",
       "exp(0-0.356675*#1) * 3 * ( ( #7 / #4 )^0.5 ) * ( 0.3 + 0.7 * #4^0.5 ) * "
       "sin(6.28319*(#6+#4/2))",
       true},
  };
  for (const auto& c : cases) {
    settings.ScaleText = c.scale;
    settings.TransXText = c.x;
    settings.TransYText = c.y;
    settings.Readable = c.readable;
    RecordingReporter reporter;
    bool run_ok = true;
    settings.OutputName = "cached.wrl";
    WriteWorld(settings, tree, reporter, run_ok);
    settings.OutputName = "uncached.wrl";
    internal::WriteWorldWithoutCaches(settings, tree, reporter, run_ok);
    ASSERT_TRUE(run_ok) << c.name;
    const std::string cached = ReadFile("cached.wrl");
    EXPECT_GT(cached.size(), 5'000'000u);
    EXPECT_TRUE(cached == ReadFile("uncached.wrl")) << c.name;
  }
}

// A first view of the whole tree comes before the background's own, only when asked for.
TEST(WriteWorldTest, FramingViewComesFirst) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  WorldResult plain = Write(settings, kTwoFiles);
  EXPECT_EQ(plain.world.find("Viewpoint"), std::string::npos);
  settings.FrameView = true;
  settings.Precision = 0;  // the view keeps its four decimals
  WorldResult framed = Write(settings, kTwoFiles);
  const std::size_t view = framed.world.find("Viewpoint {\r\n   position ");
  ASSERT_NE(view, std::string::npos) << framed.world;
  EXPECT_NE(framed.world.find("description \"Whole tree\"\r\n}\r\n", view), std::string::npos);
  EXPECT_LT(view, framed.world.find("PROTO DrawDir"));
  EXPECT_NE(framed.world.find("orientation -0."), std::string::npos) << framed.world;
}

// A size unit is the user's text: inside the VRML string its quotes and backslashes are
// escaped, so the string ends where the writer ends it.
TEST(WriteWorldTest, SizeUnitIsEscapedInsideItsString) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.Hud = true;
  const struct {
    std::string unit, written;
  } cases[] = {
      {"KB", "KB"},
      {"K\"B", "K\\\"B"},
      {"a\\b", "a\\\\b"},
      {"</script><script>alert(1)</script>", "</script><script>alert(1)</script>"},
      {"\xb5s", "\xc2\xb5s"},
  };
  for (const auto& c : cases) {
    settings.SizeUnit = c.unit;
    WorldResult result = Write(settings, kTwoFiles);
    EXPECT_NE(result.world.find("filesize \"30 " + c.written + "\"\r\n"), std::string::npos)
        << c.unit;
  }
}

// A node's real name stands in its strings, in the head-up display's and in its shape's.
TEST(WriteWorldTest, NamesAreEscapedInsideTheirStrings) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.Hud = true;
  const struct {
    std::string name, written;
  } cases[] = {
      {"c++", "c++"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\\b", "a\\\\b"},
      {"\xc3\xa9t\xc3\xa9 [x] {y}", "\xc3\xa9t\xc3\xa9 [x] {y}"},
      {"\xf0\x9f\x93\x81 box", "\xf0\x9f\x93\x81 box"},
      // The world is UTF-8: a byte of a name that starts no UTF-8 sequence is written as its
      // Latin-1 character; a sequence cut short is such bytes.
      {"caf\xe9", "caf\xc3\xa9"},
      {"a\xff" "b", "a\xc3\xbf" "b"},
      {"\xe2\x82 \"\xc0\xaf\"", "\xc3\xa2\xc2\x82 \\\"\xc3\x80\xc2\xaf\\\""},
  };
  for (const auto& c : cases) {
    const WorldResult result = Write(settings, {{kDirectory, "root", 1, 5}, {kFile, c.name, 0, 5}});
    const std::string item = "filename \"" + c.written + "\"\r\n";
    int count = 0;
    for (std::size_t at = 0; (at = result.world.find(item, at)) != std::string::npos; ++at) {
      ++count;
    }
    EXPECT_EQ(count, 2) << c.name;
  }
}

// The size unit auto writes each node's size in the unit that suits it; any other unit
// follows the bytes.
TEST(WriteWorldTest, AutoSizeUnitWritesHumanSizes) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.Hud = true;
  settings.SizeUnit = "auto";
  const std::vector<NodeRow> tree = {
      {kDirectory, "root", 2, 97'792}, {kFile, "a", 0, 96'256}, {kFile, "b", 0, 1'536}};
  const std::string world = Write(settings, tree).world;
  for (const char* size : {"95.5 KiB", "94.0 KiB", "1.5 KiB"}) {
    EXPECT_NE(world.find(std::string("          filesize \"") + size + "\"\r\n"), std::string::npos)
        << size;
  }
  settings.SizeUnit = "auto ";
  EXPECT_NE(Write(settings, tree).world.find("filesize \"96256 auto \""), std::string::npos);
}

// With the log colour scale a file's colour follows log(1 + size): 10 of at most 20 is
// log 11 / log 21 = 0.79 of the way from white to black.
TEST(WriteWorldTest, LogColourScale) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.ColorLeaf = true;
  settings.Precision = 4;
  const struct {
    bool log;
    const char* a;
  } cases[] = {{false, "0.4980"}, {true, "0.2116"}};
  for (const auto& c : cases) {
    settings.LogColor = c.log;
    const std::string world = Write(settings, kTwoFiles).world;
    const std::string a = c.a;
    EXPECT_NE(world.find("leafColor " + a + " " + a + " " + a + "\r\n"), std::string::npos)
        << world;
    EXPECT_NE(world.find("leafColor 0.0000 0.0000 0.0000\r\n"), std::string::npos) << c.log;
  }
}

// Where no file has a size above 0 there is no range to colour along: every file gets the
// start colour.
TEST(WriteWorldTest, LeafColourWithoutSizesIsStartColour) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.ColorLeaf = true;
  settings.Precision = 4;
  settings.Red0 = 255, settings.Green0 = 128, settings.Blue0 = 0;
  WorldResult result =
      Write(settings, {{kDirectory, "root", 2, 0}, {kFile, "a", 0, 0}, {kFile, "b", 0, 0}});
  EXPECT_TRUE(result.RunOk);
  std::string_view world = result.world;
  std::string colour = "leafColor 0.9961 0.5000 0.0000\r\n";
  std::size_t first = world.find(colour);
  ASSERT_NE(first, std::string_view::npos);
  EXPECT_NE(world.find(colour, first + 1), std::string_view::npos);
}

// No world can be made, and the last good one stays.
TEST(WriteWorldTest, FourFaultyFormulasFourReportsAndTheOldWorldKept) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  WriteFile(dir.path() / "conetree.wrl", "old contents");
  TGenSettings settings = DefaultSettings();
  settings.ScaleText = "1+x";
  settings.TransXText = "#9";
  settings.TransYText = "3)";
  settings.TransZText = "(3";
  WorldResult result = Write(settings, kTwoFiles);
  EXPECT_FALSE(result.RunOk);
  EXPECT_EQ(result.reports, (std::vector<std::string>{
                                "Function SCALE is not correct.||bkCancel",
                                "Function X translation is not correct.||bkCancel",
                                "Function Y translation is not correct.||bkCancel",
                                "Function Z translation is not correct.||bkCancel",
                            }));
  EXPECT_EQ(result.world, "old contents");
}

TEST(WriteWorldTest, OneFaultyFormulaIsTheOnlyReport) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = DefaultSettings();
  settings.TransYText = "sin(";
  WorldResult result = Write(settings, kTwoFiles);
  EXPECT_FALSE(result.RunOk);
  EXPECT_EQ(result.reports,
            (std::vector<std::string>{"Function Y translation is not correct.||bkCancel"}));
  EXPECT_EQ(result.world, "");
}

struct MissingCase {
  const char* name;
  const char* missing;  // below the scratch folder
  bool run_ok;
  std::vector<std::string> absent;  // lines the world lacks
};

TEST(WriteWorldTest, MissingIncludes) {
  const MissingCase cases[] = {
      {"background", "Bckgrnd/bckgrnd1.inc", false, {"BG", "SPHERE", "BOX"}},
      {"node", "Node/sphere.inc", false, {"SPHERE", "BOX"}},
      {"leaf", "Node/box.inc", false, {"BOX"}},
      {"connect", "Inc/connect.inc", true, {"CONNECT"}},
      {"toggle", "Inc/toggle.inc", true, {"TOGGLE"}},
      {"hud", "Inc/hud.inc", true, {"HUD"}},
      {"rotate", "Inc/rotate.inc", true, {"ROTATE"}},
  };
  const std::vector<std::string> all = {"BG",     "SPHERE", "BOX",   "CONNECT",
                                        "TOGGLE", "HUD",    "ROTATE"};
  for (const MissingCase& c : cases) {
    ScratchDir dir;
    WriteFixtureIncludes(dir);
    std::filesystem::remove(dir.path() / c.missing);
    TGenSettings settings = ReadableDefaults();
    settings.Hud = settings.Rotate = true;
    std::string typed = c.missing;
    std::replace(typed.begin(), typed.end(), '/', '\\');
    WorldResult result = Write(settings, kTwoFiles);
    EXPECT_EQ(result.RunOk, c.run_ok) << c.name;
    EXPECT_EQ(result.reports, (std::vector<std::string>{typed + " does not exist.||bkCancel"}))
        << c.name;
    for (const std::string& line : all) {
      bool expected = std::find(c.absent.begin(), c.absent.end(), line) == c.absent.end();
      EXPECT_EQ(result.world.find("\n" + line + "\r\n") != std::string::npos, expected)
          << c.name << ": " << line;
    }
    // The rest of the world is written in full.
    EXPECT_TRUE(result.world.ends_with("ROUTE ShowFilename2.string TO HudText.string\r\n"))
        << c.name;
  }
}

TEST(WriteWorldTest, BackgroundOffReadsNothing) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = ReadableDefaults();
  settings.Background = false;
  settings.BackgroundIncName = "Bckgrnd\\none.inc";
  WorldResult result = Write(settings, kTwoFiles);
  EXPECT_TRUE(result.RunOk);
  EXPECT_TRUE(result.reports.empty());
  EXPECT_NE(result.world.find("}\r\nPROTO DrawDir"), std::string::npos);
}

TEST(WriteWorldTest, ReplacesAnExistingWorld) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = DefaultSettings();
  settings.OutputName = "out\\world.wrl";  // typed the Windows way
  WriteFile(dir.path() / "out" / "world.wrl", std::string(100000, '@'));
  TreeModel tree;
  BuildTree(tree, kTwoFiles);
  RecordingReporter reporter;
  bool run_ok = true;
  WriteWorld(settings, tree, reporter, run_ok);
  std::string world = ReadFile(dir.path() / "out" / "world.wrl");
  EXPECT_TRUE(world.starts_with("#VRML V2.0 utf8\r\n"));
  EXPECT_EQ(world.find('@'), std::string::npos);
}

TEST(WriteWorldTest, UncreatableWorldThrows) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = DefaultSettings();
  settings.OutputName = "no_such_folder\\world.wrl";
  TreeModel tree;
  BuildTree(tree, kTwoFiles);
  RecordingReporter reporter;
  bool run_ok = true;
  try {
    WriteWorld(settings, tree, reporter, run_ok);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), PlatformError::Kind::kInputOutput);
    EXPECT_EQ(e.file(), "no_such_folder\\world.wrl");
  }
}

TEST(WriteWorldTest, FormulaOverflowThrows) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = DefaultSettings();
  settings.TransXText = "10^400";
  TreeModel tree;
  BuildTree(tree, kTwoFiles);
  RecordingReporter reporter;
  bool run_ok = true;
  EXPECT_THROW(WriteWorld(settings, tree, reporter, run_ok), PlatformError);
}

// A chain of directories a million deep: written without a call per level, and closed level
// by level in the right order.
TEST(WriteWorldTest, MillionLevelsDeep) {
  ScratchDir dir;
  WriteFixtureIncludes(dir);
  TGenSettings settings = DefaultSettings();
  settings.Connections = settings.Dispose = false;
  settings.Background = false;
  settings.Precision = 0;
  settings.ScaleText = "1";
  settings.TransXText = "0";
  settings.TransYText = "#1";
  settings.TransZText = "0";
  constexpr int kDepth = 1000000;
  TreeModel tree;
  for (int i = 0; i < kDepth; ++i) tree.NewNode(kDirectory, "d")->ChildCount = 1;
  tree.LastNode->ChildCount = 0;
  tree.LastNode = tree.FirstNode;
  RecordingReporter reporter;
  bool run_ok = true;
  WriteWorld(settings, tree, reporter, run_ok);
  EXPECT_TRUE(run_ok);
  // The deepest child, then every level closing its own two Transforms, then the top group.
  std::string expected =
      "Transform { translation 0 999998 0 children [ "
      "DrawDir { scale 1 1 1 filename \"d\" } ";
  for (int i = 1; i < kDepth; ++i) expected += "] } ] } ";
  expected += "] } ";
  std::ifstream world(settings.OutputName, std::ios::binary | std::ios::ate);
  ASSERT_GE(static_cast<std::size_t>(world.tellg()), expected.size());
  world.seekg(-static_cast<std::streamoff>(expected.size()), std::ios::end);
  std::string tail(expected.size(), '\0');
  world.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  EXPECT_TRUE(tail == expected);  // not EXPECT_EQ: a failure would print 8 MB
}

}  // namespace
}  // namespace quorbel
