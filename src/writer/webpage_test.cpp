/*
 * Checks the page's name, its help line and the files a page leaves on disk, first by calling the
 * page writer directly and then through GenerateWorld. The name and help tests touch no files. The
 * others build on a fixture that lays out a small data folder and an empty output folder in a
 * temporary directory; a second fixture adds a description and points the environment at the same
 * data, so that a whole run finds it. Tests of refused or failed writes look at what is on disk
 * afterwards as well as at the error.
 */
#include "writer/webpage.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Cone.h"
#include "platform/platform_error.h"
#include "testing/expect_throw.h"
#include "testing/recording_reporter.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"
#include "writer/web_escaping.h"

namespace quorbel {
namespace {

using testing_support::ExpectThrowText;
using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

// Only a dot after the first character of the last path part starts an extension. In "dir.v1/tree"
// the dot belongs to the folder and in ".wrl" it starts the leaf, so both keep their whole name
// and gain ".html"; "tree.x.wrl" loses just its last extension.
TEST(WebPageNameForTest, TakesTheWorldsNameWithTheExtensionHtml) {
  const struct {
    std::string world;
    std::string page;
  } cases[] = {
      {"conetree.wrl", "conetree.html"},
      {"out/tree.wrl", "out/tree.html"},
      {"tree.x.wrl", "tree.x.html"},
      {"tree", "tree.html"},
      {"dir.v1/tree", "dir.v1/tree.html"},
      {"dir.v1\\tree", "dir.v1\\tree.html"},
      {"C:\\worlds\\tree.WRL", "C:\\worlds\\tree.html"},
      {".wrl", ".wrl.html"},
      {"a/.hidden", "a/.hidden.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(WebPageNameFor(c.world), c.page) << "world: " << c.world;
}

// The settings change step by step, so each expectation builds on the ones before it. The event
// "isOver" reads as "point at", and any other event as "click": the last step swaps the two events
// to show both wordings for the controls.
TEST(WebPageHelpTest, NamesTheControlsTheWorldHas) {
  TGenSettings s = DefaultSettings();
  EXPECT_EQ(WebPageHelp(s),
            "Drag to turn &middot; wheel to zoom &middot; click a directory to collapse or "
            "expand it");
  s.Hud = true;
  EXPECT_EQ(WebPageHelp(s),
            "Drag to turn &middot; wheel to zoom &middot; click a directory to collapse or "
            "expand it &middot; point at a node to see its name and size");
  s.Dispose = false;
  s.Rotate = true;
  s.RotateEvent = "isOver";
  s.HudEvent = "isActive";
  EXPECT_EQ(WebPageHelp(s),
            "Drag to turn &middot; wheel to zoom &middot; point at a directory to start or stop "
            "its turning &middot; click a node to see its name and size");
}

// A data folder of small stand-ins for the X_ITE files, each holding its own name.
const std::vector<std::string> kDataFiles = {
    "x_ite.min.js",
    "x_ite.css",
    "assets/components/ScriptingComponent.min.js",
    "assets/components/TextComponent.min.js",
    "assets/lib/woff2_decoder.js",
    "assets/lib/mikktspace_bg.wasm",
    "assets/fonts/Ubuntu/Ubuntu-R.woff2",
    "assets/fonts/Ubuntu/Ubuntu-B.woff2",
};
// The second reference has blanks inside its parentheses and a ")" within its quotes. A search
// that stopped at the first ")" would leave the tail of the name in the stylesheet.
constexpr char kCss[] =
    "a{background:url(assets/images/logo.svg) no-repeat}b{background-image:url( \"x).svg\" )}";
// Binary, with a byte 26 that a text reader would stop at.
const std::string kWasm("\0asm\x1a\xff rest", 10);

// The tests use relative names such as "out/tree.html", while Data() reaches the data folder
// through dir_, so both must lead into the same temporary directory. As a member, dir_ is ready
// before the constructor's body writes the first file.
class WebPageTest : public testing::Test {
 protected:
  WebPageTest() {
    // WriteWebPage stops at the first file it misses, so kDataFiles has to name each file the page
    // is made of. The two writes after the loop replace the stylesheet and the wasm file with
    // contents that are harder to carry over.
    for (const std::string& f : kDataFiles) WriteFile("data/web/" + f, "content of " + f);
    WriteFile("data/web/x_ite.css", kCss);
    WriteFile("data/web/assets/lib/mikktspace_bg.wasm", kWasm);
    // The page writer creates no folders, so the output folder has to be there first.
    std::filesystem::create_directory("out");
  }

  std::string Data() const { return (dir_.path() / "data").string(); }

  ScopedTempDir dir_;
};

TEST_F(WebPageTest, CarriesXitesFilesAndTheWorldAsData) {
  const std::string world = "#VRML V2.0 utf8\r\nText { string [ \"1 </script><b>\" ] }\r\n";
  // The world's name comes with a folder and markup, to be cut to its last part and escaped for
  // the title. The help is already HTML and must arrive unchanged: escaping it would turn
  // "&middot;" into "&amp;middot;".
  WriteWebPage("out/tree.html", "worlds/my <tree>.wrl", world, "Drag &middot; click", Data());

  const std::string page = ReadFile("out/tree.html");
  EXPECT_EQ(ReadFile("out/x_ite.min.js"), "content of x_ite.min.js");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page;
  // Every part the template names was filled in.
  EXPECT_EQ(page.find("@@"), std::string::npos);
  EXPECT_NE(page.find("<title>my &lt;tree&gt;.wrl</title>"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"help\">Drag &middot; click</p>"), std::string::npos);
  EXPECT_NE(page.find("<script src=\"x_ite.min.js\"></script>"), std::string::npos);
  // The expected text is made with ScriptStringLiteral itself, so this checks that the world lands
  // in the right place in full; the spelling has tests of its own.
  EXPECT_NE(page.find("  const world = " + ScriptStringLiteral(world) + ";\n"), std::string::npos);
  EXPECT_EQ(page.find("</script><b>"), std::string::npos);

  // Builds the expected data: URL from the original bytes, so that a byte lost or changed on the
  // way into the page shows up as a text that is not found.
  const auto data = [](const std::string& type, const std::string& bytes) {
    return "data:" + type + ";base64," + Base64(bytes);
  };
  for (const char* component : {"Scripting", "Text"}) {
    const std::string path = std::string("assets/components/") + component + "Component.min.js";
    EXPECT_NE(
        page.find("\"./" + path + "\": \"" + data("text/javascript", "content of " + path) + "\""),
        std::string::npos)
        << path;
  }
  EXPECT_NE(page.find("\"assets/lib/mikktspace_bg.wasm\": \"" + data("application/wasm", kWasm)),
            std::string::npos);
  EXPECT_NE(page.find("\"assets/fonts/Ubuntu/Ubuntu-B.woff2\": \"" +
                      data("font/woff2", "content of assets/fonts/Ubuntu/Ubuntu-B.woff2")),
            std::string::npos);
  // Both url() references have become "none", and the declarations around them are untouched.
  EXPECT_NE(
      page.find("const stylesheet = \"" +
                data("text/css", "a{background:none no-repeat}b{background-image:none}") + "\";"),
      std::string::npos);
  // X_ITE's script stays a file of its own: the page holds no copy.
  EXPECT_EQ(page.find(Base64("content of x_ite.min.js")), std::string::npos);
  // Only the page's own elements: the world added no <script> or </script>.
  std::size_t opened = 0, closed = 0;
  // Stepping on by one after a match keeps find from returning the same place again. "<script"
  // does not match inside "</script", so opening and closing tags are counted apart. The totals
  // belong to the page template: giving it another script element means changing both.
  for (std::size_t at = 0; (at = page.find("<script", at)) != std::string::npos; ++at) ++opened;
  for (std::size_t at = 0; (at = page.find("</script", at)) != std::string::npos; ++at) ++closed;
  EXPECT_EQ(opened, 4u);
  EXPECT_EQ(closed, 4u);
}

// A file replaced by a new one with equal bytes cannot be told from an untouched one by its
// content, but its inode number can show the difference.
ino_t Inode(const char* name) {
  struct stat st {};
  ::stat(name, &st);
  return st.st_ino;
}

TEST_F(WebPageTest, CopiesTheScriptOnlyWhereNoIdenticalFileIsThere) {
  WriteWebPage("out/a.html", "a.wrl", "world a", "help", Data());
  const ino_t first = Inode("out/x_ite.min.js");
  // The second page finds the script already there with the same bytes, so the copy is skipped.
  WriteWebPage("out/b.html", "b.wrl", "world b", "help", Data());
  EXPECT_EQ(Inode("out/x_ite.min.js"), first);
}

// The data files are all read before the page is opened for writing, so a missing one has to leave
// the older page and its folder as they were.
TEST_F(WebPageTest, AMissingDataFileIsNamedAndNothingIsWritten) {
  WriteFile("out/tree.html", "an older page");
  std::filesystem::remove("data/web/assets/lib/mikktspace_bg.wasm");
  try {
    WriteWebPage("out/tree.html", "tree.wrl", "world", "help", Data());
    // Reached only when nothing was thrown. The exception is caught by hand because its kind is
    // checked as well as its text.
    FAIL() << "no failure";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()),
              Data() +
                  "/web/assets/lib/mikktspace_bg.wasm: Missing: the web page is made of this "
                  "X_ITE file (a build copies it from third_party/x_ite, where "
                  "scripts/install-deps installs X_ITE)");
    EXPECT_EQ(e.kind(), PlatformError::Kind::kInputOutput);
  }
  EXPECT_EQ(ReadFile("out/tree.html"), "an older page");
  EXPECT_FALSE(std::filesystem::exists("out/x_ite.min.js"));
  // The older page is the single entry, so no partly written file stays behind either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("out"), {}), 1);

  // With an empty data folder the first file of the list is refused before a full path is made, so
  // the message names it from "web/" on.
  ExpectThrowText<PlatformError>(
      [&] { WriteWebPage("out/tree.html", "tree.wrl", "world", "help", ""); },
      "web/x_ite.min.js: The web page is made of this X_ITE file from the program's "
      "data folder, which QUORBEL_DATA_DIR turns off");
}

// The script would go into the same missing folder. The page is opened first, so the error carries
// the name the user gave and not that of the script.
TEST_F(WebPageTest, APageInAFolderThatIsNotThereIsNamed) {
  ExpectThrowText<PlatformError>(
      [&] { WriteWebPage("nowhere/tree.html", "tree.wrl", "world", "help", Data()); },
      "nowhere/tree.html: No such file or directory");
}

// The run writes the page from the world it has just written, and only then.
class GenerateWebPageTest : public WebPageTest {
 protected:
  GenerateWebPageTest() {
    settings_.InputName = "input.txt";
    settings_.OutputName = "out/tree.wrl";
    settings_.WebPageName = "out/tree.html";
    settings_.Background = settings_.Connections = settings_.Dispose = false;
    WriteFile("Node/sphere.inc", "Sphere { }\r\n");
    WriteFile("Node/box.inc", "Box { }\r\n");
    WriteFile("input.txt", "root [ { a.txt , #10 } sub [ { b.txt , #20 } ] ] ;");
  }

  // The base class is built first, so Data() can already use dir_ here. Members are destroyed in
  // reverse order, so this setting ends before the folder it names is removed.
  testing_support::ScopedEnv data_dir_{"QUORBEL_DATA_DIR", Data()};
  TGenSettings settings_ = DefaultSettings();
  RecordingReporter reporter_;
  RunFlags flags_;
};

TEST_F(GenerateWebPageTest, ShowsTheWorldJustWritten) {
  ASSERT_TRUE(GenerateWorld(settings_, reporter_, &flags_));
  // The four nodes are the directories root and sub and the files a.txt and b.txt.
  EXPECT_EQ(flags_.NodeCount, 4u);
  const std::string world = ReadFile("out/tree.wrl");
  ASSERT_FALSE(world.empty());
  const std::string page = ReadFile("out/tree.html");
  EXPECT_NE(page.find("const world = " + ScriptStringLiteral(world) + ";"), std::string::npos);
  EXPECT_NE(page.find("<title>tree.wrl</title>"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("out/x_ite.min.js"));

  // An empty page name turns the page off. The folder is made afresh, so the one entry counted at
  // the end can only come from the second run: the world, with neither page nor script beside it.
  settings_.WebPageName.clear();
  std::filesystem::remove_all("out");
  std::filesystem::create_directory("out");
  ASSERT_TRUE(GenerateWorld(settings_, reporter_, &flags_));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("out"), {}), 1);
}

// These failures come back as a false result, while the name clashes tested below are thrown.
// Either way no page may appear, since it would have no finished world to show.
TEST_F(GenerateWebPageTest, NoPageWithoutAWorld) {
  WriteFile("input.txt", "root [ x ] ;");
  EXPECT_FALSE(GenerateWorld(settings_, reporter_, &flags_));
  EXPECT_FALSE(std::filesystem::exists("out/tree.html"));

  WriteFile("input.txt", "root [ { a } ] ;");
  settings_.TransXText = "3)";
  EXPECT_FALSE(GenerateWorld(settings_, reporter_, &flags_));
  EXPECT_FALSE(flags_.RunOk);
  EXPECT_FALSE(std::filesystem::exists("out/tree.html"));
  EXPECT_FALSE(std::filesystem::exists("out/x_ite.min.js"));
}

// Any other file of the script's name may be the user's own: the run keeps it, and writes
// neither the world nor the page.
TEST_F(GenerateWebPageTest, KeepsAnotherFileOfTheScriptsName) {
  // The data folder's script reads "content of x_ite.min.js", so this file differs from it and
  // counts as someone else's. The world and the page get older contents too: finding them
  // unchanged shows that the check ran before the first write.
  WriteFile("out/x_ite.min.js", "an older X_ITE");
  WriteFile("out/tree.wrl", "an older world");
  WriteFile("out/tree.html", "an older page");
  ExpectThrowText<PlatformError>(
      [&] { GenerateWorld(settings_, reporter_, &flags_); },
      "out/x_ite.min.js: The web page needs X_ITE's script under this name, and this file is not "
      "that script; it was kept. Move it away, or write the page into another folder.");
  EXPECT_EQ(ReadFile("out/x_ite.min.js"), "an older X_ITE");
  EXPECT_EQ(ReadFile("out/tree.wrl"), "an older world");
  EXPECT_EQ(ReadFile("out/tree.html"), "an older page");
}

// Each case names a file that the run itself reads or writes. The second spells the world's path
// differently, so comparing the names as text would miss it. No debug.txt exists yet, so that
// clash has to be found without the file being there.
TEST_F(GenerateWebPageTest, APageInThePlaceOfAnotherFileOfTheRunIsRefusedBeforeAnyIsWritten) {
  WriteFile("out/tree.wrl", "an older world");
  const struct {
    std::string page;
    std::string message;
  } cases[] = {
      {"out/tree.wrl", "out/tree.wrl: The web page would overwrite the world"},
      {"./out/../out/tree.wrl", "./out/../out/tree.wrl: The web page would overwrite the world"},
      {"input.txt", "input.txt: The web page would overwrite the description"},
      {"debug.txt", "debug.txt: The web page would overwrite the echo debug.txt"},
      {"out/x_ite.min.js",
       "out/x_ite.min.js: The web page would overwrite x_ite.min.js, which goes beside it"},
  };
  for (const auto& c : cases) {
    settings_.WebPageName = c.page;
    ExpectThrowText<PlatformError>([&] { GenerateWorld(settings_, reporter_, &flags_); },
                                   c.message);
    // Checked after each case, so that a refusal that came too late is tied to the page name that
    // caused it.
    EXPECT_EQ(ReadFile("out/tree.wrl"), "an older world") << c.page;
    EXPECT_FALSE(std::filesystem::exists("debug.txt")) << c.page;
  }

  // A world that cannot be read back gives no page.
  settings_.OutputName = "/dev/null";
  // The loop left the script's name here, which would be refused for its own reason before the
  // check of the world is reached.
  settings_.WebPageName = "out/tree.html";
  ExpectThrowText<PlatformError>(
      [&] { GenerateWorld(settings_, reporter_, &flags_); },
      "/dev/null: The web page needs the world in a regular file, to read it back");
  EXPECT_FALSE(std::filesystem::exists("out/tree.html"));
}

}  // namespace
}  // namespace quorbel
