// conetree --html as a user runs it: the page and X_ITE's script beside the world, the note on
// big worlds, and the failures that leave no page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_conetree.h"
#include "testing/temp_dir.h"
#include "writer/web_escaping.h"
#include "writer/webpage.h"

namespace quorbel {
namespace {

using testing_support::Outcome;
using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

const std::string kDataDir = QUORBEL_BINARY_DIR "/share/quorbel";

// Runs conetree here with the build's data folder, or with `env` in its place.
Outcome Conetree(const std::string& args, const std::string& env = "QUORBEL_DATA_DIR=" + kDataDir) {
  return testing_support::RunConetree(args, env);
}

// A description of a root directory holding `files` files.
std::string FlatDescription(int files) {
  std::string text = "root [\r\n";
  for (int i = 0; i < files; ++i)
    text += "{ f" + std::to_string(i) + ".txt , #" + std::to_string(i) + " }\r\n";
  return text + "] ;\r\n";
}

class WebPageCliTest : public testing::Test {
 protected:
  WebPageCliTest() {
    WriteFile("input.txt", "root [ { a.txt , #10 } sub [ { b.txt , #20 } ] ] ;\r\n");
    std::filesystem::create_directory("out");
  }
  ScopedTempDir dir_;
};

TEST_F(WebPageCliTest, WritesThePageAndXitesScriptBesideIt) {
  const Outcome r = Conetree("--hud -o out/tree.wrl --html out/tree.html");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string page = ReadFile("out/tree.html");
  EXPECT_NE(page.find("const world = " + ScriptStringLiteral(ReadFile("out/tree.wrl")) + ";"),
            std::string::npos);
  EXPECT_NE(page.find("point at a node to see its name and size"), std::string::npos);
  const std::string script = ReadFile(kDataDir + "/web/x_ite.min.js");
  EXPECT_GT(script.size(), 1000000u) << "X_ITE's script in the build's data folder";
  EXPECT_EQ(ReadFile("out/x_ite.min.js"), script);
}

// An include file found in the working directory (a downloaded folder may hold one) goes into
// the page's world, scripts and all, as the lookup has it; a run with a page names it.
TEST_F(WebPageCliTest, NamesTheIncludeFilesOfTheWorkingDirectory) {
  WriteFile("Node/sphere.inc",
            "Group { children [ Script { url \"ecmascript: function initialize() "
            "{ Browser.print('planted'); }\" } Sphere { } ] }\r\n");
  Outcome r = Conetree("-o out/tree.wrl --html out/tree.html");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "conetree: warning: out/tree.html carries the include file Node\\sphere.inc of the "
            "working directory, not the data folder's; a script in it runs in the browser that "
            "opens the page\n");
  EXPECT_NE(ReadFile("out/tree.html").find("planted"), std::string::npos);
  // Without a page the world is the user's to open, as ever.
  r = Conetree("-o out/tree.wrl");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(WebPageCliTest, SaysThatBrowsersLoadBigWorldsSlowly) {
  // The root and its files: kSlowWebPageNodes nodes, then one more.
  WriteFile("input.txt", FlatDescription(static_cast<int>(kSlowWebPageNodes) - 1));
  Outcome r = Conetree("-o out/tree.wrl --html out/tree.html");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  WriteFile("input.txt", FlatDescription(static_cast<int>(kSlowWebPageNodes)));
  std::filesystem::remove("out/tree.html");
  r = Conetree("-o out/tree.wrl --html out/tree.html");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "conetree: note: out/tree.html shows 2001 nodes; browsers load a world of more than "
            "2000 nodes slowly\n");
  EXPECT_TRUE(std::filesystem::exists("out/tree.html"));

  // Without a page, nothing to say.
  r = Conetree("-o out/tree.wrl");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(WebPageCliTest, FailuresLeaveNoPage) {
  testing_support::WriteSmallIncludes();  // some runs have no data folder
  const struct {
    std::string args;
    std::string env;
    int status;
    std::string err;
  } cases[] = {
      {"-o out/tree.wrl --html out/tree.html", "QUORBEL_DATA_DIR=", 3,
       "conetree: web/x_ite.min.js: The web page is made of this X_ITE file from the program's "
       "data folder, which QUORBEL_DATA_DIR turns off\n"},
      {"-o out/tree.wrl --html out/tree.html", "QUORBEL_DATA_DIR=$PWD/nothing", 3,
       "conetree: " + dir_.path().string() +
           "/nothing/web/x_ite.min.js: Missing: the web page is made of this X_ITE file (a build "
           "copies it from third_party/x_ite, where scripts/install-deps installs X_ITE)\n"},
      {"-o out/tree.wrl --html out/tree.wrl", "", 3,
       "conetree: out/tree.wrl: The web page would overwrite the world\n"},
      {"-o out/tree.wrl --html=", "", 64,
       "conetree: --html takes the name of the web page to write\nTry 'conetree --help'.\n"},
      {"bad.txt -o out/tree.wrl --html out/tree.html", "", 2,
       "conetree: Error against context free grammar, position 11 of line 1\n"},
  };
  WriteFile("bad.txt", "root [ x ] ;");
  for (const auto& c : cases) {
    const Outcome r = c.env.empty() ? Conetree(c.args) : Conetree(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_FALSE(std::filesystem::exists("out/tree.html")) << c.args;
    EXPECT_FALSE(std::filesystem::exists("out/x_ite.min.js")) << c.args;
  }
}

TEST_F(WebPageCliTest, AScannedFolderGetsItsPageToo) {
  WriteFile("scanned/a.txt", "12345");
  const Outcome r = Conetree("--dir scanned -o out/tree.wrl --html out/tree.html");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile("out/tree.html").find("a.txt"), std::string::npos);
}

TEST_F(WebPageCliTest, TheHelpNamesTheOption) {
  const Outcome r = Conetree("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n      --html PAGE             also write PAGE, a web page"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace quorbel
