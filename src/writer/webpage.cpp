#include "writer/webpage.h"

#include <sys/stat.h>

#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

#include "core/Konstant.h"
#include "platform/paths.h"
#include "platform/platform_error.h"
#include "platform/replacing_file.h"
#include "platform/whole_file.h"
#include "writer/web_escaping.h"
#include "writer/web_page_template.h"

namespace quorbel {

namespace {

// What the page does with one X_ITE file.
enum class Use {
  kScript,      // copied beside the page and loaded from there
  kStylesheet,  // handed to the canvas's shadow root as a data: URL
  kModule,      // an import map entry: X_ITE imports its components as modules
  kFetched,     // answered from the page when X_ITE fetches it
};

struct WebFile {
  std::string_view path;  // in the data folder's web/, as X_ITE asks for it beside its script
  std::string_view type;
  Use use;
};

// The files a page uses, from the one list of them, data/web/xite_files.txt.
constexpr WebFile kWebFiles[] = {
#include "writer/xite_files.inc"
};
// The list's first font stands in for any font the page does not carry.
constexpr std::string_view FirstFont() {
  for (const WebFile& file : kWebFiles) {
    if (file.type == "font/woff2") return file.path;
  }
  return {};
}
constexpr std::string_view kDefaultFont = FirstFont();
static_assert(!kDefaultFont.empty(), "the page needs a font to stand in for others");
static_assert(kWebFiles[0].use == Use::kScript && kWebFiles[0].path == kXiteScriptName,
              "WriteWebPage copies the first file, X_ITE's script");

// Where the last part of `name` starts, after its folder and the separator ("/" or "\").
std::size_t LeafStart(std::string_view name) {
  const std::size_t separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// X_ITE's stylesheet without its url() references: they point at icons of X_ITE's own
// controls, which the page hides, and a page opened from disk may not load them. `none` is what
// every property that takes an image accepts for no image.
std::string WithoutUrls(std::string_view css) {
  std::string out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t start = css.find("url(", i);
    if (start == std::string_view::npos) break;
    std::size_t end = start + 4;
    while (end < css.size() && (css[end] == ' ' || css[end] == '\t')) ++end;
    if (end < css.size() && (css[end] == '"' || css[end] == '\'')) {
      const std::size_t close = css.find(css[end], end + 1);
      end = close == std::string_view::npos ? css.size() : close + 1;
    }
    end = css.find(')', end);
    if (end == std::string_view::npos) break;
    out.append(css.substr(i, start - i));
    out += "none";
    i = end + 1;
  }
  out.append(css.substr(i));
  return out;
}

std::string DataUrl(std::string_view type, std::string_view bytes) {
  return "data:" + std::string(type) + ";base64," + Base64(bytes);
}

// The files of `use` as entries of a JavaScript object: `key_prefix` and the file's path as the
// key, its data: URL as the value, each entry on a line of its own after `indent`.
void WriteEntries(TextWriter& out, const std::vector<std::string>& contents, Use use,
                  std::string_view indent, std::string_view key_prefix) {
  bool first = true;
  for (std::size_t k = 0; k < std::size(kWebFiles); ++k) {
    if (kWebFiles[k].use != use) continue;
    out.Write(first ? "\n" : ",\n");
    first = false;
    out.Write(indent);
    out.Write("\"");
    out.Write(key_prefix);
    out.Write(kWebFiles[k].path);
    out.Write("\": \"");
    out.Write(DataUrl(kWebFiles[k].type, contents[k]));
    out.Write("\"");
  }
}

// The page: data/web/page.html.in, which the build inlines as kWebPageTemplate, with each
// @@name@@ in it replaced by the part of that name. Comments in the page say why it does what
// it does, for whoever opens it in an editor.
void WritePage(TextWriter& out, std::string_view title, std::string_view help,
               std::string_view world, const std::vector<std::string>& contents) {
  const auto write_part = [&](std::string_view name) {
    if (name == "generator") {
      out.Write(kProductName);
      out.Write(" ");
      out.Write(kVersionText);
    } else if (name == "title") {
      out.Write(title);
    } else if (name == "modules") {
      WriteEntries(out, contents, Use::kModule, "", "./");
    } else if (name == "fetched-files") {
      WriteEntries(out, contents, Use::kFetched, "    ", "");
    } else if (name == "default-font") {
      out.Write(kDefaultFont);
    } else if (name == "stylesheet") {
      for (std::size_t k = 0; k < std::size(kWebFiles); ++k) {
        if (kWebFiles[k].use == Use::kStylesheet) {
          out.Write(DataUrl(kWebFiles[k].type, contents[k]));
        }
      }
    } else if (name == "script") {
      out.Write(kXiteScriptName);
    } else if (name == "help") {
      out.Write(help);
    } else if (name == "world") {
      out.Write(ScriptStringLiteral(world));
    } else {
      throw std::logic_error("The web page template names an unknown part @@" + std::string(name) +
                             "@@");
    }
  };
  constexpr std::string_view kMark = "@@";
  std::string_view rest = kWebPageTemplate;
  for (;;) {
    const std::size_t open = rest.find(kMark);
    const std::size_t close =
        open == std::string_view::npos ? open : rest.find(kMark, open + kMark.size());
    if (close == std::string_view::npos) break;
    out.Write(rest.substr(0, open));
    write_part(rest.substr(open + kMark.size(), close - open - kMark.size()));
    rest.remove_prefix(close + kMark.size());
  }
  out.Write(rest);
}

// Whether the file `name` holds exactly `bytes`.
bool HoldsExactly(const std::string& name, std::string_view bytes) {
  if (!IsRegularFile(name)) return false;
  try {
    return ReadWholeFile(name) == bytes;
  } catch (const PlatformError&) {
    return false;  // unreadable: written anew, which reports what is wrong with it
  }
}

// X_ITE's script beside the page `page`.
std::string ScriptBeside(const std::string& page) {
  return page.substr(0, LeafStart(page)) + std::string(kXiteScriptName);
}

// Fails when a file `script_name` is there that does not hold the script `script`: it may be
// anything a user called so, and is kept.
void RequireScriptOrNothing(const std::string& script_name, std::string_view script) {
  struct stat st;
  if (::lstat(NativeName(script_name).c_str(), &st) != 0 || HoldsExactly(script_name, script)) {
    return;
  }
  throw PlatformError(PlatformError::Kind::kInputOutput, script_name,
                      "The web page needs X_ITE's script under this name, and this file is not "
                      "that script; it was kept. Move it away, or write the page into another "
                      "folder.");
}

}  // namespace

std::string WebPageNameFor(std::string_view world_name) {
  const std::size_t leaf = LeafStart(world_name);
  const std::size_t dot = world_name.rfind('.');
  // A dot that starts the leaf (".wrl") names a hidden file, not an extension.
  const bool has_extension = dot != std::string_view::npos && dot > leaf;
  return std::string(world_name.substr(0, has_extension ? dot : world_name.size())) + ".html";
}

std::string WebPageHelp(const TGenSettings& Settings) {
  const auto how = [](const std::string& event) {
    return event == "isOver" ? std::string("point at") : std::string("click");
  };
  std::string help = "Drag to turn &middot; wheel to zoom";
  if (Settings.Dispose) {
    help += " &middot; " + how(Settings.ToggleEvent) + " a directory to collapse or expand it";
  }
  if (Settings.Rotate) {
    help += " &middot; " + how(Settings.RotateEvent) + " a directory to start or stop its turning";
  }
  if (Settings.Hud) {
    help += " &middot; " + how(Settings.HudEvent) + " a node to see its name and size";
  }
  return help;
}

void CheckWebPageName(const TGenSettings& Settings, bool description_is_file) {
  const std::string& page = Settings.WebPageName;
  if (page.empty()) return;
  const auto refuse = [&](const std::string& message) {
    throw PlatformError(PlatformError::Kind::kInputOutput, page, message);
  };
  // A device would take the page, but X_ITE's script would then go into /dev beside it.
  const std::string target = LinkTarget(page);
  struct stat page_stat;
  if (InSystemFolder(target) ||
      (::stat(target.c_str(), &page_stat) == 0 && !S_ISREG(page_stat.st_mode))) {
    refuse("The web page must be a regular file, with X_ITE's script beside it");
  }
  if (SameFile(page, Settings.OutputName)) refuse("The web page would overwrite the world");
  if (description_is_file && SameFile(page, Settings.InputName)) {
    refuse("The web page would overwrite the description");
  }
  const std::string& echo = Settings.EchoName;
  if (!echo.empty() && SameFile(page, echo)) {
    refuse("The web page would overwrite the echo " + echo);
  }
  const std::string script = ScriptBeside(page);
  if (SameFile(page, script)) {
    refuse(std::string("The web page would overwrite ") + std::string(kXiteScriptName) +
           ", which goes beside it");
  }
  // The script copied beside the page is a fourth file of the run.
  const auto refuse_script = [&](const std::string& what) {
    throw PlatformError(PlatformError::Kind::kInputOutput, script,
                        "X_ITE's script, which goes beside the web page, would overwrite " + what);
  };
  if (SameFile(script, Settings.OutputName)) refuse_script("the world");
  if (description_is_file && SameFile(script, Settings.InputName)) {
    refuse_script("the description");
  }
  if (!echo.empty() && SameFile(script, echo)) refuse_script("the echo " + echo);
  const std::string shipped =
      DataDir() + "/" + std::string(kWebDataFolder) + "/" + std::string(kXiteScriptName);
  // A missing data folder is reported once the page is made of it.
  if (!DataDir().empty() && IsRegularFile(shipped)) {
    RequireScriptOrNothing(script, ReadWholeFile(shipped));
  }
  // The world is read back for the page; a device or a pipe would not give it again.
  const std::string world = NativeName(Settings.OutputName);
  struct stat st;
  if (::stat(world.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw PlatformError(PlatformError::Kind::kInputOutput, Settings.OutputName,
                        "The web page needs the world in a regular file, to read it back");
  }
}

void WriteWebPage(const std::string& page_name, const std::string& world_name,
                  std::string_view world, std::string_view help, const std::string& data_dir,
                  const std::function<void()>& place_world) {
  std::vector<std::string> contents;
  contents.reserve(std::size(kWebFiles));
  for (const WebFile& file : kWebFiles) {
    const std::string relative = std::string(kWebDataFolder) + "/" + std::string(file.path);
    if (data_dir.empty()) {
      throw PlatformError(PlatformError::Kind::kInputOutput, relative,
                          "The web page is made of this X_ITE file from the program's data "
                          "folder, which QUORBEL_DATA_DIR turns off");
    }
    const std::string name = data_dir + "/" + relative;
    if (!IsRegularFile(name)) {
      throw PlatformError(PlatformError::Kind::kInputOutput, name,
                          "Missing: the web page is made of this X_ITE file (a build copies it "
                          "from third_party/x_ite, where scripts/install-deps installs X_ITE)");
    }
    contents.push_back(ReadWholeFile(name));
    if (file.use == Use::kStylesheet) contents.back() = WithoutUrls(contents.back());
  }

  const std::string script_name = ScriptBeside(page_name);
  // The page goes in place only after the script beside it, so that it never stands without
  // it; written first, a folder that is not there is reported with the page's name.
  ReplacingFile page(page_name);
  WritePage(page.writer(), HtmlText(std::string_view(world_name).substr(LeafStart(world_name))),
            help, world, contents);
  if (!HoldsExactly(script_name, contents[0])) {
    ReplacingFile copy(script_name);
    copy.writer().Write(contents[0]);
    copy.Commit();
  }
  page.Finish();
  if (place_world) place_world();
  page.Commit();
}

void WriteWebPageOfWorld(const TGenSettings& Settings, ReplacingFile& world) {
  world.Finish();
  const std::string text = world.WrittenText();
  WriteWebPage(Settings.WebPageName, Settings.OutputName, text, WebPageHelp(Settings), DataDir(),
               [&world] { world.Commit(); });
}

}  // namespace quorbel
