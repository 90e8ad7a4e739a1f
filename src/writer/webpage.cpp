#include "writer/webpage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Konstant.h"
#include "platform/paths.h"
#include "platform/platform_error.h"
#include "platform/replacing_file.h"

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

// Everything that X_ITE loads lazily for a world of this program, found by watching what it
// asks for: the two components beyond its core, the font decoder, the tangent generator, and
// the two fonts the shipped include files use (SANS plain for the labels, SANS bold for the
// head-up display). The first font stands in for any font the page does not carry, so that
// text from other include files still shows. data/CMakeLists.txt ships the same files.
constexpr WebFile kWebFiles[] = {
    {kXiteScriptName, "text/javascript", Use::kScript},
    {"x_ite.css", "text/css", Use::kStylesheet},
    {"assets/components/ScriptingComponent.min.js", "text/javascript", Use::kModule},
    {"assets/components/TextComponent.min.js", "text/javascript", Use::kModule},
    {"assets/lib/woff2_decoder.js", "text/javascript", Use::kFetched},
    {"assets/lib/mikktspace_bg.wasm", "application/wasm", Use::kFetched},
    {"assets/fonts/Ubuntu/Ubuntu-R.woff2", "font/woff2", Use::kFetched},
    {"assets/fonts/Ubuntu/Ubuntu-B.woff2", "font/woff2", Use::kFetched},
};
constexpr std::string_view kDefaultFont = "assets/fonts/Ubuntu/Ubuntu-R.woff2";
static_assert(kWebFiles[0].use == Use::kScript, "WriteWebPage copies the first file");

// A file descriptor that is closed on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Every byte of the file `name`: unlike TextReader, a byte 26 does not end it, for fonts and
// WebAssembly are binary.
std::string ReadWholeFile(const std::string& name) {
  const Descriptor fd(::open(NativeName(name).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw PlatformError::FromErrno(name, errno);
  std::string bytes;
  std::vector<char> block(256 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd.get(), block.data(), block.size());
    if (n > 0) {
      bytes.append(block.data(), static_cast<std::size_t>(n));
    } else if (n == 0) {
      return bytes;
    } else if (errno != EINTR) {
      throw PlatformError::FromErrno(name, errno);
    }
  }
}

// Where the last part of `name` starts, after its folder and the separator ("/" or "\").
std::size_t LeafStart(std::string_view name) {
  const std::size_t separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// The Unicode character at text[i], read as UTF-8, and the number of bytes it takes; a byte that
// starts no well-formed UTF-8 sequence is the Latin-1 character of its value.
std::pair<std::uint32_t, std::size_t> NextCharacter(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return {lead, 1};
  }
  if (i + length > text.size()) return {lead, 1};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) return {lead, 1};
    value = (value << 6) | (next & 0x3Fu);
  }
  // Overlong forms, UTF-16 surrogates and values beyond Unicode are no UTF-8.
  if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return {lead, 1};
  }
  return {value, length};
}

void AppendHex4(std::string& out, std::uint32_t unit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xFu];
}

// `text` for HTML text and attribute values: markup characters as references, anything beyond
// ASCII as a numeric reference, control characters as blanks.
std::string HtmlText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = NextCharacter(text, i);
    i += length;
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&#39;";
    } else if (c < 0x20 || c == 0x7F) {
      out += ' ';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += "&#" + std::to_string(c) + ";";
    }
  }
  return out;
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

// The page from its parts. Comments in the page say why it does what it does, for whoever
// opens it in an editor.
void WritePage(TextWriter& out, std::string_view title, std::string_view help,
               std::string_view world, const std::vector<std::string>& contents) {
  out.Write(R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content=")page");
  out.Write(kProductName);
  out.Write(" ");
  out.Write(kVersionText);
  out.Write(R"page(">
<title>)page");
  out.Write(title);
  out.Write(R"page(</title>
<style>
html, body { margin: 0; height: 100%; background: #263246; color: #d8dee8; font: 14px/1.4 sans-serif; }
body { display: flex; flex-direction: column; }
x3d-canvas { display: block; flex: 1; min-height: 0; width: 100%; }
p { margin: 0; padding: 0.35em 0.7em; }
p.fault { color: #ffb8a8; }
</style>
<!-- A page opened from disk may neither import, fetch nor link the files X_ITE loads lazily
     from beside its script, so the page carries them and answers X_ITE's requests itself. -->
<script type="importmap">
{"imports": {)page");
  const auto entries = [&](Use use, std::string_view indent, std::string_view key_prefix) {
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
  };
  entries(Use::kModule, "", "./");
  out.Write(R"page(
}}
</script>
<script>
(() => {
  const folder = new URL(".", location.href).href;
  const files = {)page");
  entries(Use::kFetched, "    ", "");
  out.Write(R"page(
  };
  const defaultFont = ")page");
  out.Write(kDefaultFont);
  out.Write(R"page(";
  // The data: URL the page carries for `url` beside X_ITE's script, or null.
  const carried = (url) => {
    let href;
    try {
      href = new URL(url, location.href).href;
    } catch {
      return null;
    }
    if (!href.startsWith(folder)) return null;
    const name = href.slice(folder.length);
    if (Object.hasOwn(files, name)) return files[name];
    return name.startsWith("assets/fonts/") ? files[defaultFont] : null;
  };
  const fetchFile = window.fetch;
  window.fetch = function (input, init) {
    const data = carried(input instanceof Request ? input.url : String(input));
    return data ? fetchFile.call(window, data) : fetchFile.call(window, input, init);
  };
  // X_ITE's own controls name their fonts in font faces of their own.
  const NativeFontFace = window.FontFace;
  window.FontFace = class FontFace extends NativeFontFace {
    constructor(family, source, descriptors) {
      const url = typeof source === "string" ? /^\s*url\(\s*(["']?)(.*)\1\s*\)\s*$/.exec(source) : null;
      const data = url ? carried(url[2]) : null;
      super(family, data ? `url(${data})` : source, descriptors);
    }
  };
  // X_ITE links its stylesheet into the canvas's shadow root, checked as a cross-origin file.
  const stylesheet = ")page");
  for (std::size_t k = 0; k < std::size(kWebFiles); ++k) {
    if (kWebFiles[k].use == Use::kStylesheet) out.Write(DataUrl(kWebFiles[k].type, contents[k]));
  }
  out.Write(R"page(";
  const appendChild = Node.prototype.appendChild;
  ShadowRoot.prototype.appendChild = function (node) {
    if (node instanceof HTMLLinkElement && /(^|\/)x_ite\.css$/.test(node.getAttribute("href") ?? "")) {
      node.removeAttribute("integrity");
      node.removeAttribute("crossorigin");
      node.setAttribute("href", stylesheet);
    }
    return appendChild.call(this, node);
  };
})();
</script>
<script src=")page");
  out.Write(kXiteScriptName);
  out.Write(R"page("></script>
</head>
<body>
<x3d-canvas splashScreen="false" contextMenu="false" notifications="false"></x3d-canvas>
<p id="help">)page");
  out.Write(help);
  out.Write(R"page(</p>
<noscript><p class="fault">This page shows the world with JavaScript, which is off.</p></noscript>
<script>
(async () => {
  // The world is data: a string that no byte of it can end or turn into markup.
  const world = )page");
  out.Write(ScriptStringLiteral(world));
  out.Write(R"page(;
  // data-world on the root element tells how it went, for whoever drives the page.
  const say = (text) => {
    document.documentElement.dataset.world = "failed";
    const line = document.getElementById("help");
    line.className = "fault";
    line.textContent = text;
  };
  if (typeof X3D === "undefined") {
    say(")page");
  out.Write(kXiteScriptName);
  out.Write(R"page( is missing beside this page: it shows the world.");
    return;
  }
  try {
    const browser = X3D.getBrowser(document.querySelector("x3d-canvas"));
    const scene = await browser.createX3DFromString(world);
    await browser.replaceWorld(scene);
    // Frame the tree, the one root Group. The head-up display rides along with the viewer:
    // framed as well, it would pull the tree off towards a corner, so it and every other root
    // node are hidden while the frame is measured.
    const roots = Array.from(scene.rootNodes).filter(Boolean);
    const tree = roots.findLast((node) => node.getNodeTypeName() === "Group");
    const showable = (node) => {
      try {
        node.getField("visible");
        return true;
      } catch {
        return false;
      }
    };
    const hidden = roots.filter((node) => node !== tree && showable(node) && node.visible);
    for (const node of hidden) node.visible = false;
    await browser.nextFrame();
    browser.viewAll(0);
    for (const node of hidden) node.visible = true;
    document.documentElement.dataset.world = "shown";
  } catch (error) {
    say(`The world could not be shown: ${error?.message ?? error}`);
  }
})();
</script>
</body>
</html>
)page");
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

std::string ScriptStringLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = NextCharacter(text, i);
    i += length;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      // "</script", "<!--" and "-->" all need a "<" or a ">"; "&" is escaped with them so that
      // the text reads the same wherever an HTML parser might look at it.
      case '<':
      case '>':
      case '&':
        AppendHex4(out, c);
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          AppendHex4(out, c);
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (c < 0x10000) {
          AppendHex4(out, c);
        } else {
          const std::uint32_t v = c - 0x10000;
          AppendHex4(out, 0xD800 + (v >> 10));
          AppendHex4(out, 0xDC00 + (v & 0x3FFu));
        }
    }
  }
  out += '"';
  return out;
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

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto at = [&](std::size_t k) -> std::uint32_t {
    return static_cast<unsigned char>(bytes[k]);
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kDigits[group >> 18];
    out += kDigits[(group >> 12) & 63];
    out += kDigits[(group >> 6) & 63];
    out += kDigits[group & 63];
  }
  if (i + 1 == bytes.size()) {
    const std::uint32_t group = at(i) << 16;
    out += kDigits[group >> 18];
    out += kDigits[(group >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const std::uint32_t group = at(i) << 16 | at(i + 1) << 8;
    out += kDigits[group >> 18];
    out += kDigits[(group >> 12) & 63];
    out += kDigits[(group >> 6) & 63];
    out += '=';
  }
  return out;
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
                  std::string_view world, std::string_view help, const std::string& data_dir) {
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
  RequireScriptOrNothing(script_name, contents[0]);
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
  page.Commit();
}

void WriteWebPageOfWorld(const TGenSettings& Settings) {
  const std::string world = ReadWholeFile(Settings.OutputName);
  WriteWebPage(Settings.WebPageName, Settings.OutputName, world, WebPageHelp(Settings), DataDir());
}

}  // namespace quorbel
