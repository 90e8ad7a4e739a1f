#include "cli/options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <span>
#include <string>

#include "build_features.h"
#include "core/Konstant.h"
#include "layout/layouts.h"

namespace quorbel {

namespace {

// The commands an option belongs to, as bits.
constexpr unsigned kInGenerate = 1;  // conetree [INPUT]
constexpr unsigned kInScan = 2;      // conetree scan DIR
constexpr unsigned kInDir = 4;       // conetree --dir DIR: a scan option, only beside --dir
constexpr unsigned kInImport = 8;    // conetree import FILE, and beside conetree --import FILE

// A command line being read: the record, and what is settled only once every option is in.
struct Reading {
  CommandLine line;
  const NamedLayout* layout = nullptr;
  std::vector<std::string TGenSettings::*> typed_formulas;  // win over the layout's
};

struct OptionRow {
  const char* long_name;  // without "--"
  char short_name;        // 0 when none
  // In the help text; null for an option that takes no value, in brackets ("[DIR]") for one
  // whose value may be left out.
  const char* value_name;
  unsigned commands;  // kInGenerate, kInScan, kInDir
  // The help text: lines apart by "\n", "{}" for the default. Null: not listed, for an option
  // that the help shows in a synopsis line of its own.
  const char* help;
  std::string (*default_text)(const CommandLine& defaults);   // null when none is shown
  void (*apply)(Reading& reading, const std::string& value);  // throws UsageError
};

long WholeNumber(const std::string& option, const std::string& value, long low, long high) {
  long n = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n < low || n > high) {
    throw UsageError("--" + option + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + value + "'");
  }
  return n;
}

// "RRGGBB", red first, into three channels 0..255.
void Color(const std::string& option, const std::string& value, double& red, double& green,
           double& blue) {
  unsigned rgb = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), rgb, 16);
  if (value.size() != 6 || ec != std::errc() || end != value.data() + value.size()) {
    throw UsageError("--" + option + " takes a colour as six hexadecimal digits RRGGBB, not '" +
                     value + "'");
  }
  red = (rgb >> 16) & 0xFF;
  green = (rgb >> 8) & 0xFF;
  blue = rgb & 0xFF;
}

std::string ColorText(double red, double green, double blue) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<unsigned>(std::lround(red)) & 0xFF,
                static_cast<unsigned>(std::lround(green)) & 0xFF,
                static_cast<unsigned>(std::lround(blue)) & 0xFF);
  return text;
}

// The words of the command line for the VRML events of a sensor.
struct SensorWord {
  const char* word;
  const char* event;
};
constexpr SensorWord kSensorWords[] = {{"click", "isActive"}, {"over", "isOver"}};

std::string SensorEvent(const std::string& option, const std::string& value) {
  for (const SensorWord& s : kSensorWords) {
    if (value == s.word) return s.event;
  }
  throw UsageError("--" + option + " takes click or over, not '" + value + "'");
}

std::string SensorWordOf(const std::string& event) {
  for (const SensorWord& s : kSensorWords) {
    if (event == s.event) return s.word;
  }
  return event;
}

std::uint64_t MaxNodes(const std::string& value) {
  constexpr std::uint64_t kHighest = std::numeric_limits<DirTree::Index>::max();
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n > kHighest) {
    throw UsageError("--max-nodes takes a whole number from 0 to " + std::to_string(kHighest) +
                     ", not '" + value + "'");
  }
  return n;
}

std::uint64_t MaxDepth(const std::string& value) {
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n >= kNoMaxDepth) {
    throw UsageError("--max-depth takes a whole number from 0 up, not '" + value + "'");
  }
  return n;
}

// The most an --exclude-from file may hold: far more patterns than anyone writes, and a bound
// on what a device or a pipe that never ends (/dev/zero) can make the run keep.
constexpr std::size_t kMostPatternBytes = 16 << 20;

// The patterns of an --exclude-from file: one a line, empty lines skipped, a CR before the
// line end dropped.
std::vector<std::string> PatternsFrom(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw UsageError("--exclude-from cannot read '" + file + "': " + std::strerror(errno));
  }
  std::string text;
  char piece[1 << 16];
  while (text.size() <= kMostPatternBytes && in.read(piece, sizeof piece).gcount() > 0) {
    text.append(piece, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    throw UsageError("--exclude-from cannot read '" + file + "': " + std::strerror(errno));
  }
  if (text.size() > kMostPatternBytes) {
    throw UsageError("--exclude-from reads at most 16 MiB of patterns, and '" + file +
                     "' holds more");
  }
  std::vector<std::string> patterns;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) patterns.push_back(std::move(line));
  }
  return patterns;
}

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// The words of --color-scale, by LogColor.
constexpr const char* ColorScaleWord(bool log) { return log ? "log" : "linear"; }

bool LogColorScale(const std::string& value) {
  for (const bool log : {false, true}) {
    if (value == ColorScaleWord(log)) return log;
  }
  throw UsageError("--color-scale takes linear or log, not '" + value + "'");
}

template <std::string TGenSettings::*kFormula>
void SetFormula(Reading& r, const std::string& value) {
  r.line.Settings.*kFormula = value;
  r.typed_formulas.push_back(kFormula);
  r.line.FormulasGiven = true;
}

template <std::string TGenSettings::*kFormula>
std::string FormulaDefault(const CommandLine& d) {
  return Quoted(d.Settings.*kFormula);
}

std::span<const OptionRow> Rows() {
  using L = const CommandLine&;
  using R = Reading&;
  using V = const std::string&;
  constexpr unsigned kGenerate = kInGenerate;
  constexpr unsigned kScanOption = kInScan | kInDir;
  constexpr unsigned kTreeOption = kScanOption | kInImport;  // of any tree read from elsewhere
  static const OptionRow rows[] = {
      {"output", 'o', "FILE", kGenerate, "the world file (default {})",
       [](L d) { return d.Settings.OutputName; }, [](R r, V v) { r.line.Settings.OutputName = v; }},
#if QUORBEL_WEB  // a build without X_ITE's files has no web page (cmake/WebPage.cmake)
      {"html", 0, "PAGE", kGenerate,
       "also write PAGE, a web page that shows the world in any\n"
       "browser straight from disk, with x_ite.min.js beside it",
       nullptr,
       [](R r, V v) {
         if (v.empty()) throw UsageError("--html takes the name of the web page to write");
         r.line.Settings.WebPageName = v;
       }},
#endif
      {"node-inc", 0, "FILE", kGenerate, "shape of a directory (default {})",
       [](L d) { return d.Settings.NodeIncName; },
       [](R r, V v) { r.line.Settings.NodeIncName = v; }},
      {"leaf-inc", 0, "FILE", kGenerate, "shape of a file (default {})",
       [](L d) { return d.Settings.LeafIncName; },
       [](R r, V v) { r.line.Settings.LeafIncName = v; }},
      {"background-inc", 0, "FILE", kGenerate, "the background (default {})",
       [](L d) { return d.Settings.BackgroundIncName; },
       [](R r, V v) { r.line.Settings.BackgroundIncName = v; }},
      {"no-background", 0, nullptr, kGenerate, "write no background", nullptr,
       [](R r, V) { r.line.Settings.Background = false; }},
      {"no-connections", 0, nullptr, kGenerate, "draw no line from a child to its parent", nullptr,
       [](R r, V) { r.line.Settings.Connections = false; }},
      {"no-dispose", 0, nullptr, kGenerate, "no collapsing of subtrees", nullptr,
       [](R r, V) { r.line.Settings.Dispose = false; }},
      {"hud", 0, nullptr, kGenerate, "show a node's name and size in a head-up display", nullptr,
       [](R r, V) { r.line.Settings.Hud = true; }},
      {"rotate", 0, nullptr, kGenerate, "let subtrees rotate", nullptr,
       [](R r, V) { r.line.Settings.Rotate = true; }},
      {"readable", 0, nullptr, kGenerate, "indent the world, one item per line", nullptr,
       [](R r, V) { r.line.Settings.Readable = true; }},
      {"color-leaf", 0, nullptr, kGenerate, "colour files by size from the start to the end colour",
       nullptr, [](R r, V) { r.line.Settings.ColorLeaf = true; }},
      {"color-scale", 0, "SCALE", kGenerate,
       "how --color-leaf colours by size: linear or log (default {})\n"
       "(log follows log(1 + size) and tells small files apart too)",
       [](L d) { return std::string(ColorScaleWord(d.Settings.LogColor)); },
       [](R r, V v) { r.line.Settings.LogColor = LogColorScale(v); }},
      {"frame-view", 0, nullptr, kGenerate,
       "start from a view of the whole tree, whatever its size\n"
       "(the sunflower, sized and bytes layouts do so by themselves)",
       nullptr, [](R r, V) { r.line.Settings.FrameView = true; }},
      {"scale", 0, "EXPR", kGenerate, "scale of a node (default {})",
       FormulaDefault<&TGenSettings::ScaleText>, SetFormula<&TGenSettings::ScaleText>},
      {"trans-x", 0, "EXPR", kGenerate, "X translation of the children (default {})",
       FormulaDefault<&TGenSettings::TransXText>, SetFormula<&TGenSettings::TransXText>},
      {"trans-y", 0, "EXPR", kGenerate, "Y translation of a child (default {})",
       FormulaDefault<&TGenSettings::TransYText>, SetFormula<&TGenSettings::TransYText>},
      {"trans-z", 0, "EXPR", kGenerate, "Z translation of a child (default {})",
       FormulaDefault<&TGenSettings::TransZText>, SetFormula<&TGenSettings::TransZText>},
      {"layout", 0, "NAME", kGenerate,
       "the four formulas of a layout: classic (the defaults above),\n"
       "sunflower (children on a disc, apart at any count), sized\n"
       "(sunflower, each shape as big as its share of its directory) or\n"
       "bytes (each entry's sector, reach and shape by its share of the\n"
       "bytes; the default of --dir and --import); a formula given as\n"
       "well wins",
       nullptr,
       [](R r, V v) {
         r.layout = FindLayout(v);
         if (r.layout == nullptr) {
           throw UsageError("--layout takes " + LayoutNames(", ", " or ") + ", not '" + v + "'");
         }
         r.line.FormulasGiven = true;
       }},
      {"echo", 0, "FILE", kGenerate, "write the echo of the description to FILE (default {})",
       [](L d) { return d.Settings.EchoName; },
       [](R r, V v) {
         if (v.empty()) throw UsageError("--echo takes the name of the echo file");
         r.line.Settings.EchoName = v;
         r.line.EchoGiven = true;
       }},
      {"no-echo", 0, nullptr, kGenerate, "write no echo of the description", nullptr,
       [](R r, V) {
         r.line.Settings.EchoName.clear();
         r.line.EchoGiven = true;
       }},
      {"size-unit", 0, "TEXT", kGenerate,
       "word after the size in the head-up display; auto writes\n"
       "each size in B, KiB, MiB, GiB, ... instead (94.0 KiB)",
       nullptr, [](R r, V v) { r.line.Settings.SizeUnit = v; }},
      {"rotate-speed", 0, "N", kGenerate, "rotation speed N/100, N from 10 to 999 (default {})",
       [](L d) { return std::to_string(std::lround(d.Settings.RotateSpeed * 100)); },
       [](R r, V v) {
         r.line.Settings.RotateSpeed =
             static_cast<double>(WholeNumber("rotate-speed", v, 10, 999)) / 100.0;
       }},
      {"precision", 0, "N", kGenerate, "decimals of every number, 0 to 10 (default {})",
       [](L d) { return std::to_string(d.Settings.Precision); },
       [](R r, V v) {
         r.line.Settings.Precision = static_cast<std::uint8_t>(WholeNumber("precision", v, 0, 10));
       }},
      {"start-color", 0, "RRGGBB", kGenerate, "colour of the smallest file (default {})",
       [](L d) { return ColorText(d.Settings.Red0, d.Settings.Green0, d.Settings.Blue0); },
       [](R r, V v) {
         TGenSettings& s = r.line.Settings;
         Color("start-color", v, s.Red0, s.Green0, s.Blue0);
       }},
      {"end-color", 0, "RRGGBB", kGenerate, "colour of the largest file (default {})",
       [](L d) { return ColorText(d.Settings.Red1, d.Settings.Green1, d.Settings.Blue1); },
       [](R r, V v) {
         TGenSettings& s = r.line.Settings;
         Color("end-color", v, s.Red1, s.Green1, s.Blue1);
       }},
      {"toggle-on", 0, "click|over", kGenerate, "what collapses a subtree (default {})",
       [](L d) { return SensorWordOf(d.Settings.ToggleEvent); },
       [](R r, V v) { r.line.Settings.ToggleEvent = SensorEvent("toggle-on", v); }},
      {"hud-on", 0, "click|over", kGenerate, "what shows the head-up display (default {})",
       [](L d) { return SensorWordOf(d.Settings.HudEvent); },
       [](R r, V v) { r.line.Settings.HudEvent = SensorEvent("hud-on", v); }},
      {"rotate-on", 0, "click|over", kGenerate, "what starts a rotation (default {})",
       [](L d) { return SensorWordOf(d.Settings.RotateEvent); },
       [](R r, V v) { r.line.Settings.RotateEvent = SensorEvent("rotate-on", v); }},
      // The help's synopsis of --dir says what it does. Its DIR, when not joined to it by "=",
      // is the one operand.
      {"dir", 0, "[DIR]", kGenerate, nullptr, nullptr,
       [](R r, V v) {
         if (r.line.DirGiven) throw UsageError("only one --dir may be given");
         r.line.DirGiven = true;
         r.line.Scan.dir = v;
       }},
      {"import", 0, "FILE", kGenerate, nullptr, nullptr,
       [](R r, V v) {
         if (r.line.ImportGiven) throw UsageError("only one --import may be given");
         if (v.empty()) throw UsageError("--import takes the name of an export");
         r.line.ImportGiven = true;
         r.line.Scan.export_file = v;
       }},
      {"output", 'o', "FILE", kInScan | kInImport,
       "write the description to FILE (default {}: standard output)",
       [](L d) { return d.DescriptionName; }, [](R r, V v) { r.line.DescriptionName = v; }},
      {"one-file-system", 'x', nullptr, kScanOption,
       "stay on DIR's file system; directories mounted below it appear\n"
       "empty",
       nullptr, [](R r, V) { r.line.Scan.walk.one_file_system = true; }},
      {"exclude", 0, "PATTERN", kScanOption,
       "leave out every entry whose name matches the wildcard PATTERN,\n"
       "or whose path below DIR does when PATTERN holds a / (src/*.o;\n"
       "* matches / too); repeatable",
       nullptr, [](R r, V v) { r.line.Scan.walk.excludes.push_back(v); }},
      {"exclude-from", 0, "FILE", kScanOption, "--exclude every pattern in FILE, one a line",
       nullptr,
       [](R r, V v) {
         for (std::string& pattern : PatternsFrom(v)) {
           r.line.Scan.walk.excludes.push_back(std::move(pattern));
         }
       }},
      {"exclude-caches", 0, nullptr, kScanOption, "show directories tagged by a CACHEDIR.TAG empty",
       nullptr, [](R r, V) { r.line.Scan.walk.exclude_caches = true; }},
      {"pseudo-file-systems", 0, nullptr, kScanOption,
       "also scan /proc, /sys, /dev and /run, left out by default", nullptr,
       [](R r, V) { r.line.Scan.walk.pseudo_file_systems = true; }},
      {"apparent-size", 0, nullptr, kTreeOption, "a file's size is its length in bytes{}",
       [](L d) {
         return std::string(d.Scan.walk.size_mode == SizeMode::kApparent ? " (default)" : "");
       },
       [](R r, V) { r.line.Scan.walk.size_mode = SizeMode::kApparent; }},
      {"disk-usage", 0, nullptr, kTreeOption,
       "a file's size is the space allocated to it, in bytes{}",
       [](L d) {
         return std::string(d.Scan.walk.size_mode == SizeMode::kDiskUsage ? " (default)" : "");
       },
       [](R r, V) { r.line.Scan.walk.size_mode = SizeMode::kDiskUsage; }},
      {"max-nodes", 0, "N", kTreeOption,
       "write at most N entries, the fold entries counted: keep the\n"
       "largest from DIR down and fold the others of each kept directory\n"
       "into one entry _more_K_entries (default {}; 0 keeps all)",
       [](L d) { return std::to_string(d.Scan.max_nodes); },
       [](R r, V v) { r.line.Scan.max_nodes = MaxNodes(v); }},
      {"max-depth", 0, "N", kTreeOption,
       "fold everything below depth N into its directory (DIR's\n"
       "entries are at depth 1)",
       nullptr, [](R r, V v) { r.line.Scan.max_depth = MaxDepth(v); }},
      {"quiet", 'q', nullptr, kInGenerate | kInScan | kInImport,
       "no progress lines and no notes, only warnings and faults", nullptr,
       [](R r, V) { r.line.Quiet = true; }},
      {"help", 'h', nullptr, kInGenerate | kInScan | kInImport, "show this text", nullptr,
       [](R r, V) { r.line.action = CommandLine::Action::kHelp; }},
      {"version", 'V', nullptr, kInGenerate, "show the version", nullptr,
       [](R r, V) { r.line.action = CommandLine::Action::kVersion; }},
  };
  return rows;
}

// The help lines of `row`, its text starting at `column`.
std::string HelpLines(const OptionRow& row, const CommandLine& defaults, std::size_t column) {
  std::string lines =
      row.short_name != 0 ? std::string("  -") + row.short_name + ", --" : "      --";
  lines += row.long_name;
  if (row.value_name != nullptr) lines += std::string(" ") + row.value_name;
  lines += lines.size() + 2 <= column ? std::string(column - lines.size(), ' ')
                                      : "\n" + std::string(column, ' ');
  std::string help = row.help;
  if (const std::size_t at = help.find("{}"); at != std::string::npos) {
    help.replace(at, 2, row.default_text(defaults));
  }
  for (const char c : help) {
    lines += c;
    if (c == '\n') lines.append(column, ' ');
  }
  return lines + "\n";
}

// The help lines of every listed option that belongs to one of `commands` and none of
// `except`, in the table's order.
std::string OptionHelp(unsigned commands, unsigned except, std::size_t column) {
  const CommandLine defaults;
  std::string text;
  for (const OptionRow& row : Rows()) {
    if ((row.commands & commands) != 0 && (row.commands & except) == 0 && row.help != nullptr) {
      text += HelpLines(row, defaults, column);
    }
  }
  return text;
}

constexpr std::size_t kOptionColumn = 30;
constexpr std::size_t kScanOptionColumn = 26;

constexpr const char* kScanNotes =
    R"(Symbolic links are not followed, and a file with several hard links counts once. A name
of other bytes than letters, digits, "." and "_" is written in double quotes, with \", \\,
\n, \r and \xHH escapes. Entries that cannot be read are reported and left out, and the exit
status is then 1.
)";

// What a scan reads when no directory is named.
constexpr const char* kCurrentDirectory = ".";

}  // namespace

CommandLine ReadCommandLine(Command command, const std::vector<std::string>& args) {
  const unsigned wanted = command == Command::kScan     ? kInScan
                          : command == Command::kImport ? kInImport
                                                        : kInGenerate | kInDir | kInImport;
  std::vector<const OptionRow*> rows;
  std::vector<OptionName> names;
  for (const OptionRow& row : Rows()) {
    if ((row.commands & wanted) == 0) continue;
    rows.push_back(&row);
    names.push_back({row.long_name, row.short_name, row.value_name != nullptr,
                     row.value_name != nullptr && row.value_name[0] == '['});
  }
  const Arguments read = ReadArguments(args, names);

  Reading reading;
  // Of conetree: the first option that needs --dir or --import, and the first that needs --dir.
  const OptionRead* first_tree_option = nullptr;
  const OptionRead* first_walk_option = nullptr;
  std::size_t dir_operand = 0;  // the operand after --dir, its DIR when not joined by "="
  for (const OptionRead& option : read.options) {
    const OptionRow& row = *rows[option.index];
    if (std::string_view(row.long_name) == "dir") dir_operand = option.operands_before;
    if (command == Command::kGenerate && (row.commands & kInGenerate) == 0) {
      if (first_tree_option == nullptr) first_tree_option = &option;
      if ((row.commands & kInImport) == 0 && first_walk_option == nullptr) {
        first_walk_option = &option;
      }
    }
    row.apply(reading, option.value);
  }
  CommandLine& line = reading.line;
  if (reading.layout != nullptr) {
    const TGenSettings typed = line.Settings;
    ApplyLayout(*reading.layout, line.Settings);
    for (std::string TGenSettings::*formula : reading.typed_formulas) {
      line.Settings.*formula = typed.*formula;
    }
  }
  if (line.action != CommandLine::Action::kRun) return line;

  std::vector<std::string> operands = read.operands;
  if (command == Command::kImport) {
    if (operands.empty()) throw UsageError("the export FILE is missing");
    if (operands.size() > 1) {
      throw UsageError("only one FILE may be given, not '" + operands[1] + "'");
    }
    line.Scan.export_file = operands.front();
    return line;
  }
  if (command == Command::kScan) {
    if (operands.size() > 1) {
      throw UsageError("only one DIR may be given, not '" + operands[1] + "'");
    }
    line.Scan.dir = operands.empty() ? kCurrentDirectory : operands.front();
    return line;
  }
  if (line.DirGiven && line.Scan.dir.empty()) {  // --dir without "=DIR": DIR is the operand
    line.Scan.dir = kCurrentDirectory;
    if (dir_operand < operands.size()) {
      line.Scan.dir = operands[dir_operand];
      operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(dir_operand));
    }
  }
  if (operands.size() > 1) {
    throw UsageError("only one description file may be given, not '" + operands[1] + "'");
  }
  if (line.DirGiven && line.ImportGiven) throw UsageError("--dir and --import exclude each other");
  if (line.ImportGiven && first_walk_option != nullptr) {
    throw UsageError(first_walk_option->typed + " needs --dir DIR, not --import");
  }
  if (first_tree_option != nullptr && !line.DirGiven && !line.ImportGiven) {
    throw UsageError(first_tree_option->typed + " needs --dir DIR" +
                     (first_walk_option == first_tree_option ? "" : " or --import FILE"));
  }
  if (!operands.empty()) {
    if (line.DirGiven || line.ImportGiven) {
      throw UsageError(std::string(line.DirGiven ? "--dir" : "--import") +
                       " takes the place of the description file '" + operands.front() + "'");
    }
    line.Settings.InputName = operands.front();
    line.InputGiven = true;
  }
  // The page is made from the world read back from its file.
  if (!line.Settings.WebPageName.empty() && line.Settings.OutputName == kStandardStream) {
    throw UsageError("--html needs the world in a file, not on standard output");
  }
  // A real folder is big and uneven: unless told otherwise, keep its siblings apart and show
  // where its bytes are.
  if ((line.DirGiven || line.ImportGiven) && !line.FormulasGiven) {
    ApplyLayout(FolderLayout(), line.Settings);
  }
  return line;
}

std::string UsageText(Command command) {
  const CommandLine defaults;
  if (command == Command::kImport) {
    return R"(Usage: conetree import FILE [-o FILE] [OPTIONS]
Writes the tree description of the tree that ncdu or gdu exported to FILE (ncdu -o FILE,
gdu -o FILE; format 1.x), one entry per line, to standard output or -o's FILE, as
conetree scan writes that of a directory.

)" + OptionHelp(kInImport, 0, kScanOptionColumn) +
           "\nExit status: 0 success, 3 FILE could not be read or imported, 64 a bad command "
           "line.\n";
  }
  if (command == Command::kScan) {
    return R"(Usage: conetree scan [DIR] [-o FILE] [SCAN OPTIONS]
Writes the tree description of the directory DIR (default: the working directory), one entry
per line, to standard output or FILE. The root is named after DIR's last component, and each
file carries its size.

)" + OptionHelp(kInScan, 0, kScanOptionColumn) +
           kScanNotes +
           "\nExit status: 0 success, 1 entries left out, 3 DIR or FILE failed, 64 a bad command "
           "line.\n";
  }
  return "Usage: conetree [OPTIONS] [INPUT]\n"
         "Writes a VRML 2.0 cone tree world from the tree description INPUT (default " +
         defaults.Settings.InputName + ").\nThe echo of the description goes to " + kEchoFileName +
         " in the working directory (--echo,\n--no-echo). INPUT - reads standard input, and "
         "-o - writes the world to standard output.\n\n" +
         OptionHelp(kInGenerate, 0, kOptionColumn) +
         R"(
In a formula, #1 is the level of the node, #2 its number of children and #3 the index of
the child. #4 is the node's share of its directory's size (0 to 1; 1 for the root), #5
its size in bytes (a directory's: all it holds), #6 the share of its directory held by the
siblings listed before it (so #6 to #6 + #4 is its slice of the directory), #7 its share
of the whole tree (#4 times its directory's #7) and #8 1 for a file, 0 for a directory
(the share of its size it holds itself), all of the node the formula is for: the
node for the scale, the directory for X, the child for Y and Z. Include files that are not
found in the working directory are taken from the program's data folder (QUORBEL_DATA_DIR
overrides it; set but empty turns it off).

Exit status: 0 success, 1 a faulty formula or a missing include file, 2 a faulty
description, 3 a file or arithmetic failure, 64 a bad command line.

Scanning a real directory instead of reading a description:
  conetree --dir [DIR] [SCAN OPTIONS] [OPTIONS] scan DIR (default .), generate its world
  conetree scan [DIR] [-o FILE] [SCAN OPTIONS]  write the description of DIR (default .)
  conetree --import FILE [OPTIONS]              the same for an export of ncdu or gdu
  conetree import FILE [-o FILE]                (ncdu -o FILE, gdu -o FILE), with
                                                --max-nodes, --max-depth and the sizes
Scan options:
)" + OptionHelp(kInDir, kInGenerate, kScanOptionColumn) +
         kScanNotes +
         "With --dir, entries left out give the exit status 1 too, though the world is "
         "written,\nand the layout is " +
         std::string(FolderLayout().Name) + " unless --layout or a formula is given.\n";
}

}  // namespace quorbel
