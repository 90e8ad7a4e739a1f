#include "cli/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "build_features.h"
#include "cli/args.h"
#include "cli/exit_status.h"
#include "layout/layouts.h"

namespace quorbel {
namespace {

using Args = std::vector<std::string>;

// The reader on its own, with a few options of each kind.
constexpr OptionName kTestOptions[] = {
    {"output", 'o', true, false},
    {"quiet", 'q', false, false},
    {"one-file-system", 'x', false, false},
    {"no-background", 0, false, false},
    {"no-dispose", 0, false, false},
    {"node-inc", 0, true, false},
    {"dir", 'd', true, true},
};

// What the reader read, as "typed=value ..." for the options and "[operand] ..." after them.
std::string Read(const Args& args) {
  const Arguments read = ReadArguments(args, kTestOptions);
  std::string text;
  for (const OptionRead& option : read.options) {
    if (!text.empty()) text += ' ';
    text += option.typed;
    if (kTestOptions[option.index].takes_value) text += "=" + option.value;
  }
  for (const std::string& operand : read.operands) text += " [" + operand + "]";
  return text;
}

TEST(ReadArgumentsTest, ReadsEveryWayOfWritingAnOption) {
  const struct {
    Args args;
    const char* read;
  } cases[] = {
      {{}, ""},
      {{"-o", "w.wrl"}, "-o=w.wrl"},
      {{"-ow.wrl"}, "-o=w.wrl"},
      {{"--output", "w.wrl"}, "--output=w.wrl"},
      {{"--output=w.wrl"}, "--output=w.wrl"},
      {{"--output="}, "--output="},
      {{"--node-inc", ""}, "--node-inc="},
      {{"--out=w.wrl"}, "--output=w.wrl"},  // an abbreviation, in full
      {{"--no-b", "--no-d"}, "--no-background --no-dispose"},
      {{"-xq"}, "-x -q"},
      {{"-qo", "w.wrl"}, "-q -o=w.wrl"},
      {{"--output", "-x"}, "--output=-x"},  // a value is never an option
      {{"a", "-q", "b", "--quiet"}, "-q --quiet [a] [b]"},
      {{"-", "-q"}, "-q [-]"},
      {{""}, " []"},
      {{"-q", "--", "-x", "--output"}, "-q [-x] [--output]"},
      {{"a", "--", "--", "b"}, " [a] [--] [b]"},
      // A value that may be left out is joined to its option, or there is none.
      {{"--dir"}, "--dir="},
      {{"--dir=p"}, "--dir=p"},
      {{"--dir", "p"}, "--dir= [p]"},
      {{"-dp", "-d", "q"}, "-d=p -d= [q]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.args), c.read) << testing::PrintToString(c.args);
  }
}

TEST(ReadArgumentsTest, ItsOwnMessages) {
  const struct {
    Args args;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"a", "--frobnicate=3"}, "unknown option '--frobnicate=3'"},
      {{"-z"}, "unknown option '-z'"},
      {{"-qz"}, "unknown option '-z'"},
      {{"--no"}, "ambiguous option '--no' (--no-background, --no-dispose or --node-inc)"},
      {{"--no-"}, "ambiguous option '--no-' (--no-background or --no-dispose)"},
      {{"-o"}, "--output needs a value"},
      {{"-q", "--output"}, "--output needs a value"},
      {{"--out"}, "--output needs a value"},
      {{"--quiet=yes"}, "--quiet takes no value"},
      {{"--no-b=1"}, "--no-background takes no value"},
  };
  for (const auto& c : cases) {
    try {
      ReadArguments(c.args, kTestOptions);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.args);
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << testing::PrintToString(c.args);
    }
  }
}

TEST(ReadArgumentsTest, EveryReadStartsAfresh) {
  EXPECT_EQ(Read({"-q", "a", "-x"}), "-q -x [a]");
  EXPECT_THROW(Read({"-q", "-z", "-x"}), UsageError);  // stopped half way
  EXPECT_EQ(Read({"b", "-xo", "w"}), "-x -o=w [b]");
  EXPECT_EQ(Read({"b", "-xo", "w"}), "-x -o=w [b]");
}

TEST(ReadCommandLineTest, NoArgumentsGiveTheWindowsDesignValues) {
  const CommandLine line = ReadCommandLine(Command::kGenerate, {});
  const TGenSettings d = DefaultSettings();
  const TGenSettings& s = line.Settings;
  EXPECT_EQ(line.action, CommandLine::Action::kRun);
  EXPECT_FALSE(line.InputGiven || line.FormulasGiven || line.DirGiven || line.Quiet);
  EXPECT_EQ(s.InputName, "input.txt");
  EXPECT_EQ(s.OutputName, "conetree.wrl");
  EXPECT_EQ(s.NodeIncName, "Node\\sphere.inc");
  EXPECT_EQ(s.ScaleText, d.ScaleText);
  EXPECT_EQ(s.RotateSpeed, 1.0);
  EXPECT_EQ(s.Precision, 2);
  EXPECT_TRUE(s.Background && s.Connections && s.Dispose);
  EXPECT_FALSE(s.Hud || s.Rotate || s.Readable || s.ColorLeaf);
  EXPECT_EQ(s.ToggleEvent, "isActive");
  EXPECT_EQ(s.HudEvent, "isOver");
  EXPECT_EQ(s.RotateEvent, "isActive");
}

using Check = std::function<bool(const CommandLine&)>;

struct FieldCase {
  Command command;
  Args args;
  Check check;
};

TEST(ReadCommandLineTest, EveryOptionSetsItsField) {
  const Command g = Command::kGenerate;
  const Command scan = Command::kScan;
  const FieldCase cases[] = {
      {g, {"tree.txt"}, [](auto& l) { return l.Settings.InputName == "tree.txt" && l.InputGiven; }},
      {g, {"-"}, [](auto& l) { return l.Settings.InputName == "-" && l.InputGiven; }},
      {g, {"--", "-odd.txt"}, [](auto& l) { return l.Settings.InputName == "-odd.txt"; }},
      {g, {"tree.txt", "--hud"}, [](auto& l) { return l.Settings.InputName == "tree.txt"; }},
      {g, {"-o", "w.wrl"}, [](auto& l) { return l.Settings.OutputName == "w.wrl"; }},
      {g, {"-ow.wrl"}, [](auto& l) { return l.Settings.OutputName == "w.wrl"; }},
      {g, {"--output=w.wrl"}, [](auto& l) { return l.Settings.OutputName == "w.wrl"; }},
      {g, {"-o", "-"}, [](auto& l) { return l.Settings.OutputName == "-"; }},
#if QUORBEL_WEB
      {g, {"--html", "p.html"}, [](auto& l) { return l.Settings.WebPageName == "p.html"; }},
#endif
      {g, {"--node-inc", "n.inc"}, [](auto& l) { return l.Settings.NodeIncName == "n.inc"; }},
      {g, {"--leaf-inc=l.inc"}, [](auto& l) { return l.Settings.LeafIncName == "l.inc"; }},
      {g,
       {"--background-inc", "b.inc"},
       [](auto& l) { return l.Settings.BackgroundIncName == "b.inc"; }},
      {g, {"--no-background"}, [](auto& l) { return !l.Settings.Background; }},
      {g, {"--no-connections"}, [](auto& l) { return !l.Settings.Connections; }},
      {g, {"--no-dispose"}, [](auto& l) { return !l.Settings.Dispose; }},
      {g, {"--hud"}, [](auto& l) { return l.Settings.Hud; }},
      {g, {"--rotate"}, [](auto& l) { return l.Settings.Rotate; }},
      {g, {"--readable"}, [](auto& l) { return l.Settings.Readable; }},
      {g, {"--read"}, [](auto& l) { return l.Settings.Readable; }},
      {g, {"--color-leaf"}, [](auto& l) { return l.Settings.ColorLeaf; }},
      {g, {"--color-scale", "log"}, [](auto& l) { return l.Settings.LogColor; }},
      {g,
       {"--color-scale=log", "--color-scale=linear"},
       [](auto& l) { return !l.Settings.LogColor; }},
      {g, {"--size-unit", "auto"}, [](auto& l) { return l.Settings.SizeUnit == "auto"; }},
      {g, {"--frame-view"}, [](auto& l) { return l.Settings.FrameView; }},
      {g, {"--scale", "1 + #1"}, [](auto& l) { return l.Settings.ScaleText == "1 + #1"; }},
      {g, {"--trans-x=-2"}, [](auto& l) { return l.Settings.TransXText == "-2"; }},
      {g, {"--trans-y", ""}, [](auto& l) { return l.Settings.TransYText.empty(); }},
      {g, {"--trans-z", "#3"}, [](auto& l) { return l.Settings.TransZText == "#3"; }},
      {g, {"--size-unit", "bytes"}, [](auto& l) { return l.Settings.SizeUnit == "bytes"; }},
      {g, {"--size-unit", "-x"}, [](auto& l) { return l.Settings.SizeUnit == "-x"; }},
      {g, {"--rotate-speed", "10"}, [](auto& l) { return l.Settings.RotateSpeed == 0.1; }},
      {g, {"--rotate-speed=999"}, [](auto& l) { return l.Settings.RotateSpeed == 9.99; }},
      {g, {"--rotate-speed=15"}, [](auto& l) { return l.Settings.RotateSpeed == 0.15; }},
      {g, {"--precision", "10"}, [](auto& l) { return l.Settings.Precision == 10; }},
      {g, {"--prec=0"}, [](auto& l) { return l.Settings.Precision == 0; }},
      {g,
       {"--start-color", "FF8001"},
       [](auto& l) {
         return l.Settings.Red0 == 255 && l.Settings.Green0 == 128 && l.Settings.Blue0 == 1;
       }},
      {g,
       {"--end-color=00ff7f"},
       [](auto& l) {
         return l.Settings.Red1 == 0 && l.Settings.Green1 == 255 && l.Settings.Blue1 == 127;
       }},
      {g, {"--toggle-on", "over"}, [](auto& l) { return l.Settings.ToggleEvent == "isOver"; }},
      {g, {"--hud-on=click"}, [](auto& l) { return l.Settings.HudEvent == "isActive"; }},
      {g, {"--rotate-on", "over"}, [](auto& l) { return l.Settings.RotateEvent == "isOver"; }},
      {g, {"-q"}, [](auto& l) { return l.Quiet; }},
      {g, {"--quiet"}, [](auto& l) { return l.Quiet; }},
      {g,
       {"--dir", "proj"},
       [](auto& l) { return l.DirGiven && l.Scan.dir == "proj" && !l.InputGiven; }},
      {g,
       {"--dir=proj", "-x", "--exclude", "*.o", "--exclude=*.a", "--disk-usage", "--max-nodes",
        "7"},
       [](auto& l) {
         return l.Scan.walk.one_file_system && l.Scan.walk.excludes == Args{"*.o", "*.a"} &&
                l.Scan.walk.size_mode == SizeMode::kDiskUsage && l.Scan.max_nodes == 7;
       }},
      {scan,
       {"proj"},
       [](auto& l) {
         return l.Scan.dir == "proj" && l.DescriptionName == "-" &&
                l.Scan.max_nodes == kDefaultMaxNodes && !l.Scan.walk.one_file_system;
       }},
      {scan, {"-o", "d.txt", "proj"}, [](auto& l) { return l.DescriptionName == "d.txt"; }},
      {scan, {"proj", "-o", "-"}, [](auto& l) { return l.DescriptionName == "-"; }},
      {scan, {"proj", "-xq"}, [](auto& l) { return l.Scan.walk.one_file_system && l.Quiet; }},
      {scan,
       {"--exclude=*.o", "proj", "--exclude", "b"},
       [](auto& l) {
         return l.Scan.walk.excludes == Args{"*.o", "b"};
       }},
      {scan,
       {"proj", "--disk-usage", "--apparent-size"},
       [](auto& l) { return l.Scan.walk.size_mode == SizeMode::kApparent; }},
      {scan, {"proj", "--max-nodes", "0"}, [](auto& l) { return l.Scan.max_nodes == 0; }},
      {scan, {"--", "-proj"}, [](auto& l) { return l.Scan.dir == "-proj"; }},
      {Command::kImport,
       {"e.json", "--disk-usage", "--max-depth", "3", "-o", "d.txt"},
       [](auto& l) {
         return l.Scan.export_file == "e.json" && l.Scan.walk.size_mode == SizeMode::kDiskUsage &&
                l.Scan.max_depth == 3 && l.DescriptionName == "d.txt";
       }},
      {g,
       {"--import", "e.json", "--max-nodes", "5"},
       [](auto& l) {
         return l.ImportGiven && !l.DirGiven && l.Scan.export_file == "e.json" &&
                l.Scan.max_nodes == 5 && LayoutOf(l.Settings) == &FolderLayout();
       }},
      {g, {}, [](auto& l) { return l.Settings.EchoName == "debug.txt" && !l.EchoGiven; }},
      {g,
       {"--echo", "e.txt"},
       [](auto& l) { return l.Settings.EchoName == "e.txt" && l.EchoGiven; }},
      {g, {"--echo=e.txt", "--no-echo"}, [](auto& l) { return l.Settings.EchoName.empty(); }},
      // No DIR: the working directory, for scan and --dir alike.
      {scan, {}, [](auto& l) { return l.Scan.dir == "."; }},
      {scan, {"-q"}, [](auto& l) { return l.Scan.dir == "." && l.Quiet; }},
      {g, {"--dir"}, [](auto& l) { return l.DirGiven && l.Scan.dir == "." && !l.InputGiven; }},
      {g,
       {"--dir", "-x"},
       [](auto& l) { return l.Scan.dir == "." && l.Scan.walk.one_file_system; }},
      {scan,
       {"--exclude-from", "/dev/null", "--exclude-caches", "--pseudo-file-systems", "--max-depth",
        "2"},
       [](auto& l) {
         return l.Scan.walk.excludes.empty() && l.Scan.walk.exclude_caches &&
                l.Scan.walk.pseudo_file_systems && l.Scan.max_depth == 2;
       }},
      {scan,
       {},
       [](auto& l) {
         return !l.Scan.walk.exclude_caches && !l.Scan.walk.pseudo_file_systems &&
                l.Scan.max_depth == kNoMaxDepth;
       }},
  };
  for (const FieldCase& c : cases) {
    EXPECT_TRUE(c.check(ReadCommandLine(c.command, c.args))) << testing::PrintToString(c.args);
  }
}

TEST(ReadCommandLineTest, LayoutFillsTheFormulasThatAreNotTyped) {
  const auto read = [](const Args& args) { return ReadCommandLine(Command::kGenerate, args); };
  const NamedLayout& sunflower = *FindLayout("sunflower");
  CommandLine line = read({"--layout", "sunflower"});
  EXPECT_TRUE(line.FormulasGiven);
  EXPECT_EQ(LayoutOf(line.Settings), &sunflower);
  EXPECT_EQ(line.Settings.Layout, "sunflower");
  EXPECT_FALSE(line.Settings.FrameView);  // the layout implies it; it is not asked for apart
  // A formula typed by hand wins, before or after the layout.
  for (const Args& args :
       {Args{"--trans-x", "5", "--layout=sunflower"}, Args{"--layout=sunflower", "--trans-x=5"}}) {
    line = read(args);
    EXPECT_EQ(line.Settings.TransXText, "5") << testing::PrintToString(args);
    EXPECT_EQ(line.Settings.ScaleText, sunflower.ScaleText);
    EXPECT_EQ(line.Settings.TransYText, sunflower.TransYText);
    EXPECT_EQ(line.Settings.Layout, "sunflower");
  }
  EXPECT_TRUE(read({"--scale", "1"}).FormulasGiven);
  EXPECT_FALSE(read({"--hud"}).FormulasGiven);
  EXPECT_EQ(LayoutOf(read({"--layout", "classic"}).Settings), LayoutOf(DefaultSettings()));
  EXPECT_TRUE(FramesWholeTree(read({"--frame-view", "--layout", "classic"}).Settings));
  EXPECT_FALSE(FramesWholeTree(read({"--layout", "classic"}).Settings));
  // A real folder: bytes, unless a layout or a formula is given.
  const CommandLine folder = read({"--dir", "proj"});
  EXPECT_EQ(LayoutOf(folder.Settings), FindLayout("bytes"));
  EXPECT_EQ(folder.Settings.Layout, "bytes");
  EXPECT_TRUE(FramesWholeTree(folder.Settings));
  EXPECT_EQ(LayoutOf(read({"--dir", "proj", "--layout", "classic"}).Settings),
            LayoutOf(DefaultSettings()));
  EXPECT_EQ(read({"--dir", "proj", "--trans-x", "5"}).Settings.TransYText,
            DefaultSettings().TransYText);
}

TEST(ReadCommandLineTest, HelpAndVersion) {
  using A = CommandLine::Action;
  const struct {
    Command command;
    Args args;
    A action;
  } cases[] = {
      {Command::kGenerate, {"-h"}, A::kHelp},
      {Command::kGenerate, {"--help"}, A::kHelp},
      {Command::kGenerate, {"--he"}, A::kHelp},
      {Command::kGenerate, {"--version"}, A::kVersion},
      {Command::kGenerate, {"-V"}, A::kVersion},
      // Operands and options that go together are not checked.
      {Command::kGenerate, {"a.txt", "b.txt", "--help"}, A::kHelp},
      {Command::kGenerate, {"-x", "--version"}, A::kVersion},
      {Command::kScan, {"--help"}, A::kHelp},
      {Command::kScan, {"-h", "a", "b"}, A::kHelp},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadCommandLine(c.command, c.args).action, c.action)
        << testing::PrintToString(c.args);
  }
}

TEST(ReadCommandLineTest, RejectsBadCommandLines) {
  const Command g = Command::kGenerate;
  const Command scan = Command::kScan;
  const struct {
    Command command;
    Args args;
    const char* message;
  } cases[] = {
    {g, {"--frobnicate"}, "unknown option '--frobnicate'"},
    {g, {"-z"}, "unknown option '-z'"},
    {g, {"-o"}, "--output needs a value"},
    {g, {"--hud=yes"}, "--hud takes no value"},
    {g, {"--di", "proj"}, "ambiguous option '--di' (--dir or --disk-usage)"},
    {g, {"--rot"}, "ambiguous option '--rot' (--rotate, --rotate-speed or --rotate-on)"},
    {g, {"a.txt", "b.txt"}, "only one description file may be given, not 'b.txt'"},
    {g, {"--rotate-speed", "9"}, "--rotate-speed takes a whole number from 10 to 999, not '9'"},
    {g, {"--rotate-speed=1000"}, "--rotate-speed takes a whole number from 10 to 999, not '1000'"},
    {g, {"--precision", "11"}, "--precision takes a whole number from 0 to 10, not '11'"},
    {g, {"--precision", "2x"}, "--precision takes a whole number from 0 to 10, not '2x'"},
    {g, {"--precision", ""}, "--precision takes a whole number from 0 to 10, not ''"},
    {g,
     {"--start-color", "FFF"},
     "--start-color takes a colour as six hexadecimal digits RRGGBB, not 'FFF'"},
    {g,
     {"--end-color", "GG0000"},
     "--end-color takes a colour as six hexadecimal digits RRGGBB, not 'GG0000'"},
    {g,
     {"--end-color", "+F0000"},
     "--end-color takes a colour as six hexadecimal digits RRGGBB, not '+F0000'"},
    {g, {"--hud-on", "hover"}, "--hud-on takes click or over, not 'hover'"},
    {g, {"--layout", "spiral"}, "--layout takes classic, sunflower, sized or bytes, not 'spiral'"},
    {g, {"--color-scale", "logarithmic"}, "--color-scale takes linear or log, not 'logarithmic'"},
    {g, {"--color-scale", "LOG"}, "--color-scale takes linear or log, not 'LOG'"},
#if QUORBEL_WEB
    {g, {"--html="}, "--html takes the name of the web page to write"},
    {g,
     {"--html", "p.html", "-o", "-"},
     "--html needs the world in a file, not on standard output"},
#else
    // A build without the web page has no such option, rather than one that fails.
    {g, {"--html", "p.html"}, "unknown option '--html'"},
#endif
    {g, {"-x"}, "-x needs --dir DIR"},
    {g, {"--max-nodes", "3", "input.txt"}, "--max-nodes needs --dir DIR or --import FILE"},
    {g, {"--exclude=*.o"}, "--exclude needs --dir DIR"},
    {g, {"--dir", "proj", "desc.txt"}, "--dir takes the place of the description file 'desc.txt'"},
    {g, {"-", "--dir", "proj"}, "--dir takes the place of the description file '-'"},
    {g, {"--dir", "proj", "--dir", "proj"}, "only one --dir may be given"},
    {g, {"--dir", "proj", "--size-unit", "-x", "--trans-x"}, "--trans-x needs a value"},
    {g,
     {"--dir", "proj", "--max-nodes", "-1"},
     "--max-nodes takes a whole number from 0 to 4294967295, not '-1'"},
    {g, {"--dir", "a", "b"}, "--dir takes the place of the description file 'b'"},
    {g, {"a", "--dir"}, "--dir takes the place of the description file 'a'"},
    {g, {"--dir=a", "b"}, "--dir takes the place of the description file 'b'"},
    {Command::kImport, {}, "the export FILE is missing"},
    {Command::kImport, {"a.json", "b.json"}, "only one FILE may be given, not 'b.json'"},
    {Command::kImport, {"a.json", "-x"}, "unknown option '-x'"},
    {g, {"--import", "a.json", "-x"}, "-x needs --dir DIR, not --import"},
    {g, {"--import", "a.json", "--dir", "d"}, "--dir and --import exclude each other"},
    {g,
     {"--import", "a.json", "d.txt"},
     "--import takes the place of the description file 'd.txt'"},
    {g, {"--import="}, "--import takes the name of an export"},
    {g, {"--echo="}, "--echo takes the name of the echo file"},
    {g, {"-x", "--max-nodes", "1"}, "-x needs --dir DIR"},
    {scan, {"--max-depth", "-1"}, "--max-depth takes a whole number from 0 up, not '-1'"},
    {scan, {"--max-depth", "x"}, "--max-depth takes a whole number from 0 up, not 'x'"},
    {scan,
     {"--exclude-from", "/nonexistent/patterns"},
     "--exclude-from cannot read '/nonexistent/patterns': No such file or directory"},
    // A device that never ends is read up to a bound, not until memory runs out.
    {scan,
     {"--exclude-from", "/dev/zero"},
     "--exclude-from reads at most 16 MiB of patterns, and '/dev/zero' holds more"},
    {scan, {"proj", "other"}, "only one DIR may be given, not 'other'"},
    {scan, {"proj", "--bogus"}, "unknown option '--bogus'"},
    {scan, {"proj", "--hud"}, "unknown option '--hud'"},
    {scan, {"proj", "--dir", "x"}, "unknown option '--dir'"},
    {scan, {"proj", "-V"}, "unknown option '-V'"},
    {scan, {"proj", "--exclude"}, "--exclude needs a value"},
    {scan,
     {"proj", "--max-nodes", "4294967296"},
     "--max-nodes takes a whole number from 0 to 4294967295, not '4294967296'"},
  };
  for (const auto& c : cases) {
    try {
      ReadCommandLine(c.command, c.args);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.args);
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << testing::PrintToString(c.args);
    }
  }
}

// The help's line of the option that starts so ("  -o, --output FILE", "      --scale EXPR").
std::string HelpLine(const std::string& help, const std::string& start) {
  const std::size_t at = help.find("\n" + start + " ");
  return at == std::string::npos ? "(no line " + start + ")"
                                 : help.substr(at + 1, help.find('\n', at + 1) - at - 1);
}

TEST(UsageTextTest, ShowsTheDefaultsOfDefaultSettings) {
  const std::string help = UsageText(Command::kGenerate);
  const TGenSettings d = DefaultSettings();
  const auto color = [](double red, double green, double blue) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<int>(red), static_cast<int>(green),
                  static_cast<int>(blue));
    return std::string(text);
  };
  const auto event = [](const std::string& e) { return e == "isOver" ? "over" : "click"; };
  const struct {
    std::string line;
    std::string default_text;
  } cases[] = {
      {"  -o, --output FILE", d.OutputName},
      {"      --node-inc FILE", d.NodeIncName},
      {"      --leaf-inc FILE", d.LeafIncName},
      {"      --background-inc FILE", d.BackgroundIncName},
      {"      --scale EXPR", '"' + d.ScaleText + '"'},
      {"      --trans-x EXPR", '"' + d.TransXText + '"'},
      {"      --trans-y EXPR", '"' + d.TransYText + '"'},
      {"      --trans-z EXPR", '"' + d.TransZText + '"'},
      {"      --rotate-speed N", std::to_string(static_cast<int>(d.RotateSpeed * 100 + 0.5))},
      {"      --precision N", std::to_string(d.Precision)},
      {"      --start-color RRGGBB", color(d.Red0, d.Green0, d.Blue0)},
      {"      --end-color RRGGBB", color(d.Red1, d.Green1, d.Blue1)},
      {"      --toggle-on click|over", event(d.ToggleEvent)},
      {"      --hud-on click|over", event(d.HudEvent)},
      {"      --rotate-on click|over", event(d.RotateEvent)},
      {"      --color-scale SCALE", d.LogColor ? "log" : "linear"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(HelpLine(help, c.line).ends_with("(default " + c.default_text + ")"))
        << HelpLine(help, c.line);
  }
  EXPECT_NE(help.find("INPUT (default " + d.InputName + ")"), std::string::npos);
  const std::string max_nodes = "(default " + std::to_string(kDefaultMaxNodes) + "; 0 keeps all)";
  for (Command command : {Command::kGenerate, Command::kScan}) {
    EXPECT_NE(UsageText(command).find(max_nodes), std::string::npos);
    EXPECT_TRUE(HelpLine(UsageText(command), "      --apparent-size").ends_with("(default)"));
  }
}

// Every option the help lists is read, under the name and with the value it shows.
TEST(UsageTextTest, ListsOptionsThatAreRead) {
  const std::map<std::string, std::string> values = {
      {"FILE", "/dev/null"}, {"PAGE", "p.html"}, {"EXPR", "1"},        {"NAME", "classic"},
      {"TEXT", "t"},         {"N", "10"},        {"RRGGBB", "FFFFFF"}, {"click|over", "over"},
      {"PATTERN", "*.o"},    {"SCALE", "log"}};
  for (Command command : {Command::kGenerate, Command::kScan, Command::kImport}) {
    std::istringstream help(UsageText(command));
    int listed = 0;
    for (std::string line; std::getline(help, line);) {
      EXPECT_LE(line.size(), 100u) << line;
      if (!line.starts_with("  -") && !line.starts_with("      --")) continue;
      // "  -o, --output FILE   text" or "      --hud   text": two blanks at least before the text
      const std::size_t start = line.find('-');
      std::istringstream words(line.substr(start, line.find("  ", start) - start));
      std::vector<std::string> names;
      std::string value;
      for (std::string word; words >> word;) {
        if (word.starts_with("-")) {
          names.push_back(word.ends_with(",") ? word.substr(0, word.size() - 1) : word);
        } else {
          ASSERT_TRUE(values.contains(word)) << line;
          value = values.at(word);
        }
      }
      for (const std::string& name : names) {
        Args args = {name};
        if (!value.empty()) args.push_back(value);
        // The scan options of conetree go with --dir; import needs its FILE.
        if (command != Command::kGenerate) {
          args.push_back("d");
        } else {
          args.insert(args.end(), {"--dir", "d"});
        }
        EXPECT_NO_THROW(ReadCommandLine(command, args)) << testing::PrintToString(args);
        ++listed;
      }
    }
    EXPECT_GE(listed, command == Command::kGenerate ? 39 : command == Command::kScan ? 12 : 9);
  }
}

TEST(UsageTextTest, KeepsTheNotes) {
  const std::string help = UsageText(Command::kGenerate);
  for (const char* text :
       {"Usage: conetree [OPTIONS] [INPUT]\n",
        "\n\nIn a formula, #1 is the level of the node, #2 its number of children and #3 the index "
        "of\nthe child.",
        "\n\nExit status: 0 success, 1 a faulty formula or a missing include file, 2 a faulty\n"
        "description, 3 a file or arithmetic failure, 64 a bad command line.\n\n",
        "\nScan options:\n  -x, --one-file-system   stay on DIR's file system;",
        "\nSymbolic links are not followed,",
        "\nWith --dir, entries left out give the exit status 1 too,"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  const std::string scan = UsageText(Command::kScan);
  EXPECT_TRUE(scan.starts_with("Usage: conetree scan [DIR] [-o FILE] [SCAN OPTIONS]\n"));
  EXPECT_TRUE(
      scan.ends_with("\n\nExit status: 0 success, 1 entries left out, 3 DIR or FILE "
                     "failed, 64 a bad command line.\n"));
}

TEST(ExitStatusTest, GravestOutcomeWins) {
  const struct {
    const char* name;
    RunOutcome outcome;
    int status;
  } cases[] = {
      {"success", {}, 0},
      {"faulty formula", {.run_ok = false}, 1},
      {"entries left out", {.left_out = 2}, 1},
      {"faulty description", {.description_ok = false}, 2},
      {"faulty description, entries left out", {.description_ok = false, .left_out = 1}, 2},
      {"file failure", {.platform_failure = true}, 3},
      {"file failure, entries left out", {.platform_failure = true, .left_out = 1}, 3},
      {"bad command line", {.usage_error = true}, 64},
  };
  for (const auto& c : cases) EXPECT_EQ(ExitStatus(c.outcome), c.status) << c.name;
}

}  // namespace
}  // namespace quorbel
