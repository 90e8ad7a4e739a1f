// Fuzzes a whole run, from a description file to a world and its web page, in a folder of its
// own. Byte 0 picks the options (SettingsFor), byte 1 the layout and what goes wrong
// (ScenarioFor), byte 2 the length (bits 0-5) and slot (bits 6-7) of a formula that follows
// and takes the place of the layout's; the rest is the description. After the run, by the
// rules of a failed run: the world and the page are either new and complete, or keep the
// bytes they had (or stay absent); debug.txt is the echo of what the reader took, as the
// grammar model says; no other file is left in the folder.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Cone.h"
#include "core/Konstant.h"
#include "core/types.h"
#include "description_model.h"
#include "description_text.h"
#include "fuzz_check.h"
#include "layout/layouts.h"
#include "platform/platform_error.h"
#include "testing/recording_reporter.h"
#include "writer/webpage.h"

#ifndef QUORBEL_FUZZ_DATA_DIR
#error "QUORBEL_FUZZ_DATA_DIR must name the build tree's data folder"
#endif

namespace quorbel::fuzz {
namespace {

// What a world file holds before the run, so that an untouched one can be told apart.
constexpr std::string_view kSentinel = "#VRML V2.0 utf8\r\n# left here before the run\r\n";
constexpr std::string_view kPageSentinel = "<!-- a page left here before the run -->\n";
constexpr const char* kPageName = "page.html";

std::string g_run_dir;

void RemoveRunDir() {
  std::error_code ignored;
  std::filesystem::remove_all(g_run_dir, ignored);
}

void WriteWhole(const char* name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out), std::string("cannot write ") + name);
}

bool ReadWhole(const char* name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// VRML structure: "{" and "[" close in order outside of strings (double quotes, with
// backslash escapes) and comments ("#" to the end of the line, the header lines included).
void CheckBalanced(std::string_view world) {
  std::vector<char> open;
  enum { kCode, kString, kComment } state = kCode;
  for (std::size_t i = 0; i < world.size(); ++i) {
    const char c = world[i];
    switch (state) {
      case kCode:
        if (c == '"') {
          state = kString;
        } else if (c == '#') {
          state = kComment;
        } else if (c == '{' || c == '[') {
          open.push_back(c);
        } else if (c == '}' || c == ']') {
          Check(!open.empty() && open.back() == (c == '}' ? '{' : '['),
                "unmatched '" + std::string(1, c) + "' at byte " + std::to_string(i) +
                    " of the world");
          open.pop_back();
        }
        break;
      case kString:
        if (c == '\\') {
          ++i;
        } else if (c == '"') {
          state = kCode;
        }
        break;
      case kComment:
        if (c == '\r' || c == '\n') state = kCode;
        break;
    }
  }
  Check(state != kString, "the world ends inside a string");
  Check(open.empty(), std::to_string(open.size()) + " braces or brackets left open in the world");
}

TGenSettings SettingsFor(std::uint8_t options) {
  TGenSettings s = DefaultSettings();
  s.Readable = (options & 1) != 0;
  s.Dispose = (options & 2) != 0;
  s.Hud = (options & 4) != 0;
  s.Rotate = (options & 8) != 0;
  s.ColorLeaf = (options & 16) != 0;
  s.Connections = (options & 32) != 0;
  s.Background = (options & 64) != 0;
  if ((options & 128) != 0) s.Precision = 5;  // numbers of another width
  return s;
}

struct Scenario {
  bool page = false;       // --html
  bool old_files = false;  // a world and a page are there before the run
  bool missing_include = false;
};

// Bits 0-2 the layout, 3 --frame-view, 4 and 5 together --html, 6 an earlier world and page,
// 7 a leaf include that does not exist.
Scenario ScenarioFor(std::uint8_t byte, TGenSettings& s) {
  const auto layouts = Layouts();
  ApplyLayout(layouts[(byte & 7) % layouts.size()], s);
  s.FrameView = (byte & 8) != 0;
  Scenario scenario;
  scenario.page = (byte & 0x30) == 0x30;
  if (scenario.page) s.WebPageName = kPageName;
  scenario.old_files = (byte & 0x40) != 0;
  scenario.missing_include = (byte & 0x80) != 0;
  if (scenario.missing_include) s.LeafIncName = "Node\\no-such-leaf.inc";
  return scenario;
}

void SetFormula(TGenSettings& s, int slot, std::string text) {
  std::string* texts[4] = {&s.ScaleText, &s.TransXText, &s.TransYText, &s.TransZText};
  *texts[slot] = std::move(text);
}

// The files of the folder: only the run's own may be there.
std::set<std::string> FolderFiles() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string Reports(const RecordingReporter& reporter) {
  std::string text;
  for (const ReportRecord& r : reporter.reports) text += " [" + r.Line1 + " | " + r.Line2 + "]";
  return text;
}

// A data folder of the shipped include files (linked) and a stand-in for X_ITE: a file of a
// few bytes for each of its files, so that a page costs what a world does, not megabytes.
void MakeDataFolder(const std::filesystem::path& data) {
  namespace fs = std::filesystem;
  const fs::path shipped = QUORBEL_FUZZ_DATA_DIR;
  if (!fs::is_directory(shipped / kWebDataFolder)) {
    std::fprintf(stderr, "run_fuzz: no X_ITE in %s (scripts/install-deps installs it)\n",
                 (shipped / kWebDataFolder).c_str());
    std::abort();
  }
  fs::create_directories(data / kWebDataFolder);
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
    if (entry.path().filename() != kWebDataFolder) {
      fs::create_directory_symlink(entry.path(), data / entry.path().filename());
    }
  }
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(shipped / kWebDataFolder)) {
    const fs::path stand_in = data / fs::relative(entry.path(), shipped);
    if (entry.is_directory()) {
      fs::create_directories(stand_in);
    } else {
      WriteWhole(stand_in.c_str(), "/* " + entry.path().filename().string() + " */\n");
    }
  }
}

}  // namespace
}  // namespace quorbel::fuzz

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  using namespace quorbel::fuzz;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quorbel-run-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("run_fuzz: cannot make its folder");
    std::abort();
  }
  g_run_dir = pattern;
  std::atexit(RemoveRunDir);
  MakeDataFolder(g_run_dir + "/data");
  ::setenv("QUORBEL_DATA_DIR", (g_run_dir + "/data").c_str(), 1);
  // The run's own folder holds nothing but the run's files.
  const std::string run = g_run_dir + "/run";
  if (::mkdir(run.c_str(), 0700) != 0 || ::chdir(run.c_str()) != 0) {
    std::perror("run_fuzz: cannot make or enter its folder");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorbel;
  using namespace quorbel::fuzz;
  const auto byte = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
  TGenSettings settings = SettingsFor(byte(0));
  const Scenario scenario = ScenarioFor(byte(1), settings);
  const std::size_t formula_length = byte(2) & 63;
  const std::size_t from = std::min(size, 3 + formula_length);
  if (formula_length > 0 && size > 3) {
    SetFormula(settings, byte(2) >> 6,
               std::string(reinterpret_cast<const char*>(data) + 3, from - 3));
  }
  const std::string_view raw(reinterpret_cast<const char*>(data) + from, size - from);

  // X_ITE's script may stay: a page copies it only when it is not there yet.
  for (const std::string& name : FolderFiles()) {
    if (name != kXiteScriptName) std::filesystem::remove_all(name);
  }
  WriteWhole(settings.InputName.c_str(), raw);
  if (scenario.old_files) {
    WriteWhole(settings.OutputName.c_str(), kSentinel);
    WriteWhole(kPageName, kPageSentinel);
  }

  RecordingReporter reporter;
  RunFlags flags;
  bool result = false;
  bool overflow = false;
  try {
    result = GenerateWorld(settings, reporter, &flags);
  } catch (const PlatformError& e) {
    Check(e.kind() == PlatformError::Kind::kFloatingPoint,
          std::string("the run failed with ") + e.what());
    overflow = true;
  }

  const std::string text = NormalisedText(raw);
  const ModelResult model = ReadDescriptionModel(text);
  std::string echo;
  Check(ReadWhole(kEchoFileName, echo), "the run left no debug.txt");
  Check(echo == text.substr(0, model.read), "debug.txt holds " + std::to_string(echo.size()) +
                                                " bytes, not the " + std::to_string(model.read) +
                                                " the reader takes");
  Check(flags.ParseOk == model.ok, "ParseOk differs from the grammar's verdict");

  std::set<std::string> expected = {settings.InputName, kEchoFileName};
  std::string world;
  std::string page;
  const bool has_world = ReadWhole(settings.OutputName.c_str(), world);
  const bool has_page = ReadWhole(kPageName, page);
  // A refused description, a faulty formula and an overflow leave the world and the page as
  // they were; a missing include leaves its part out of a world that is written all the same.
  bool formula_fault = false;
  for (const ReportRecord& r : reporter.reports) {
    formula_fault = formula_fault || r.Line1.find("is not correct") != std::string::npos ||
                    r.Line2.find("is not correct") != std::string::npos;
  }
  const bool world_written = !overflow && flags.ParseOk && !formula_fault;
  if (!world_written) {
    Check(has_world == scenario.old_files && (!has_world || world == kSentinel),
          "a failed run touched the world file");
    Check(has_page == scenario.old_files && (!has_page || page == kPageSentinel),
          "a failed run touched the page");
    if (has_world) expected.insert({settings.OutputName, kPageName});
    if (!overflow && !flags.ParseOk) {
      Check(!reporter.reports.empty() && reporter.reports.back().ButtonKind == TButtonKind::bkAbort,
            "a refused description was not reported with bkAbort");
    }
  } else {
    Check(result == (flags.ParseOk && flags.RunOk), "the result is not RunOk && ParseOk");
    Check(has_world && world.compare(0, 17, "#VRML V2.0 utf8\r\n") == 0 && world != kSentinel,
          "the world does not begin with a fresh VRML header");
    CheckBalanced(world);
    expected.insert(settings.OutputName);
    Check(flags.RunOk == !scenario.missing_include,
          "the run's status does not follow the missing include:" + Reports(reporter));
    if (!scenario.missing_include)
      Check(reporter.reports.empty(), "the run reported" + Reports(reporter));
    const bool page_written = scenario.page && flags.RunOk;
    if (page_written) {
      Check(has_page && page != kPageSentinel && page.find("</html>") != std::string::npos,
            "the page is not new and complete");
      expected.insert({kPageName, std::string(kXiteScriptName)});
    } else if (scenario.old_files) {
      Check(has_page && page == kPageSentinel, "a run without a page touched the page");
      expected.insert(kPageName);
    } else {
      Check(!has_page, "a page was written without --html");
    }
  }
  // x_ite.min.js stays once copied; anything else is a file the run forgot.
  std::set<std::string> found = FolderFiles();
  found.erase(std::string(kXiteScriptName));
  expected.erase(std::string(kXiteScriptName));
  std::string extra;
  for (const std::string& name : found) {
    if (expected.count(name) == 0) extra += " " + name;
  }
  Check(extra.empty(), "the run left files behind:" + extra);
  return 0;
}
