// The conetree program as a user runs it: options, reports on stderr, exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Cone.h"
#include "run_conetree.h"
#include "testing/recording_reporter.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

using testing_support::Outcome;
using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

// Runs conetree here; by default without the data folder, so that missing files are missing.
Outcome Conetree(const std::string& args, const std::string& env = "QUORBEL_DATA_DIR=") {
  return testing_support::RunConetree(args, env);
}

class ConetreeTest : public testing::Test {
 protected:
  ConetreeTest() {
    WriteFile("input.txt", "root [ { a.txt , #10 } { b.txt , #20 } ] ;\r\n");
    testing_support::WriteSmallIncludes();
  }
  ScopedTempDir dir_;
};

TEST_F(ConetreeTest, WithoutOptionsWritesTheWorldOfAnUntouchedWindow) {
  Outcome r = Conetree("");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string world = ReadFile("conetree.wrl");
  EXPECT_EQ(ReadFile("debug.txt"), "root [ { a.txt , #10 } { b.txt , #20 } ] ;\r\n");

  std::filesystem::remove("conetree.wrl");
  RecordingReporter reporter;
  ASSERT_TRUE(GenerateWorld(DefaultSettings(), reporter));
  EXPECT_EQ(ReadFile("conetree.wrl"), world);
}

TEST_F(ConetreeTest, OptionsReachTheWorld) {
  // Abbreviated long options too.
  Outcome r = Conetree("--read --precision=4 --no-conn -o out.wrl");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string world = ReadFile("out.wrl");
  EXPECT_NE(world.find("\r\n      DrawDir {\r\n         scale 0.8000 0.8000 0.8000\r\n"),
            std::string::npos)
      << world;
  EXPECT_EQ(world.find("ConnectionLine"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("conetree.wrl"));
}

TEST_F(ConetreeTest, ReportsAndExitStatuses) {
  WriteFile("bad.txt", "root [ { a-b } ] ;");
  const struct {
    const char* name;
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"missing description", "none.txt", 3, "conetree: none.txt: No such file or directory\n"},
      {"missing output folder", "-o 'no\\dir.wrl'", 3,
       "conetree: no\\dir.wrl: No such file or directory\n"},
      {"description error", "bad.txt", 2,
       "conetree: Scanning error, position  11 of line    1\n"
       "conetree: Token can not start with this.\n"},
      {"faulty formulas", "--scale '(' --trans-z 'sin('", 1,
       "conetree: Function SCALE is not correct.\n"
       "conetree: Function Z translation is not correct.\n"},
      {"missing node include", "--node-inc 'Node\\none.inc'", 1,
       "conetree: Node\\none.inc does not exist.\n"},
      {"missing fragment still succeeds", "--hud", 0, "conetree: Inc\\hud.inc does not exist.\n"},
      {"collapse and rotation on one click", "--rotate", 0,
       "conetree: warning: a click both collapses a subtree and starts it turning; "
       "--rotate-on over or --no-dispose parts them\n"
       "conetree: Inc\\rotate.inc does not exist.\n"},
      {"collapse and rotation on one pointing", "--rotate --toggle-on over --rotate-on over", 0,
       "conetree: warning: pointing at a node both collapses a subtree and starts it turning; "
       "--rotate-on click or --no-dispose parts them\n"
       "conetree: Inc\\rotate.inc does not exist.\n"},
      {"overflow", "--trans-x 'exp(1000)'", 3,
       "conetree: Floating point overflow in X translation\n"},
  };
  for (const auto& c : cases) {
    Outcome r = Conetree(c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
}

TEST_F(ConetreeTest, ABadCommandLineWritesNothing) {
  for (const char* args : {"--precision 11", "--start-color white", "--bogus", "--hud-on=hover",
                           "--rotate-speed", "a.txt b.txt", "--no", "-x", "-o - --html p.html"}) {
    Outcome r = Conetree(args);
    EXPECT_EQ(r.status, 64) << args;
    EXPECT_TRUE(r.err.starts_with("conetree: ")) << args;
    EXPECT_TRUE(r.err.ends_with("Try 'conetree --help'.\n")) << args;
    EXPECT_FALSE(std::filesystem::exists("debug.txt")) << args;
    EXPECT_FALSE(std::filesystem::exists("conetree.wrl")) << args;
  }
}

TEST_F(ConetreeTest, HelpAndVersion) {
  Outcome help = Conetree("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: conetree [OPTIONS] [INPUT]\n"));
  // The defaults shown are those of a run.
  const TGenSettings d = DefaultSettings();
  for (const std::string& line :
       {"\n      --scale EXPR            scale of a node (default \"" + d.ScaleText + "\")\n",
        "\n      --trans-y EXPR          Y translation of a child (default \"" + d.TransYText +
            "\")\n",
        "\n      --precision N           decimals of every number, 0 to 10 (default " +
            std::to_string(d.Precision) + ")\n"}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << line << help.out;
  }
  EXPECT_EQ(Conetree("-h").out, help.out);
  for (const char* args : {"--version", "-V"}) {
    Outcome version = Conetree(args);
    EXPECT_EQ(version.status, 0) << args;
    EXPECT_EQ(version.out, "conetree (Quorbel) 0.12\n") << args;
  }
  EXPECT_FALSE(std::filesystem::exists("debug.txt"));
}

// An answer that cannot be written is a failure, as with GNU tools: `conetree --help >/dev/full`.
TEST_F(ConetreeTest, AnswersThatCannotBeWrittenFail) {
  for (const char* args : {"--help", "--version", "scan --help"}) {
    Outcome r = testing_support::RunConetree(args, "", ">/dev/full 2>conetree.err </dev/null");
    EXPECT_EQ(r.status, 3) << args;
    EXPECT_NE(r.err.find("(standard output)"), std::string::npos) << args << r.err;
  }
}

// "-" is standard input as INPUT and standard output as the world's FILE, as the file would
// hold it; the echo still goes to debug.txt.
TEST_F(ConetreeTest, DashIsStandardInputAndOutput) {
  std::filesystem::create_directory("tmp");
  // Temporary files go to tmp, to be seen; conetree's standard input is input.txt.
  const std::string env = "QUORBEL_DATA_DIR= TMPDIR=$PWD/tmp";
  const std::string from_input = env + " sh -c 'exec \"$0\" \"$@\" <input.txt'";
  ASSERT_EQ(Conetree("-o file.wrl").status, 0);
  const std::string world = ReadFile("file.wrl");
  ASSERT_TRUE(world.starts_with("#VRML V2.0 utf8\r\n"));
  WriteFile("bad.txt", "root [ { a-b } ] ;");
  const struct {
    const char* name;
    std::string args;
    std::string env;
    int status;
    std::string err;
  } cases[] = {
      {"from standard input to standard output", "- -o -", from_input, 0, ""},
      {"from a file to standard output", "-o -", env, 0, ""},
      {"from standard input to a file", "- -o stdin.wrl", from_input, 0, ""},
      {"a faulty description writes nothing", "bad.txt -o -", env, 2,
       "conetree: Scanning error, position  11 of line    1\n"
       "conetree: Token can not start with this.\n"},
      {"an overflow gives no world", "--trans-x 'exp(1000)' -o -", env, 3,
       "conetree: Floating point overflow in X translation\n"},
      {"no folder for the temporary file", "-o -", "TMPDIR=$PWD/nothing", 3,
       "conetree: " + std::filesystem::current_path().string() +
           "/nothing/conetree-world-XXXXXX: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("debug.txt");
    const Outcome r = Conetree(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty("tmp")) << c.name;
    EXPECT_FALSE(std::filesystem::exists("conetree.wrl")) << c.name;
    EXPECT_FALSE(std::filesystem::exists("-")) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(ReadFile("debug.txt"), ReadFile("input.txt")) << c.name;
      EXPECT_EQ(c.args.ends_with("-o -") ? r.out : ReadFile("stdin.wrl"), world) << c.name;
    }
  }
  EXPECT_EQ(Conetree("bad.txt -o -").out, "");
  // A world cut short never takes the place of one, on standard output no more than in a file.
  EXPECT_EQ(Conetree("--trans-x 'exp(1000)' -o -").out, "");
}

// Where debug.txt cannot be created (here a folder holds its name), a run from standard input
// to standard output says so and how to do without it.
TEST_F(ConetreeTest, EchoGoesWhereItIsToldOrNowhere) {
  const std::string world = Conetree("-o -").out;
  std::filesystem::remove("debug.txt");
  std::filesystem::create_directory("debug.txt");
  const std::string from_input = "QUORBEL_DATA_DIR= sh -c 'exec \"$0\" \"$@\" <input.txt'";
  const struct {
    const char* name;
    std::string args;
    int status;
    std::string err;
    const char* echo;  // the file that holds the echo, or null
  } cases[] = {
      {"debug.txt cannot be created", "- -o -", 3,
       "conetree: debug.txt: Is a directory\n"
       "conetree: the echo of the description, debug.txt, cannot be written in the working "
       "directory; --echo FILE writes it elsewhere, --no-echo leaves it out\n",
       nullptr},
      {"no echo", "- -o - --no-echo", 0, "", nullptr},
      {"the echo elsewhere", "- -o - --echo echo.txt", 0, "", "echo.txt"},
      {"the last of the two wins", "- -o - --echo echo2.txt --no-echo", 0, "", nullptr},
      {"an echo that cannot be made, asked for", "- -o - --echo debug.txt", 3,
       "conetree: debug.txt: Is a directory\n", nullptr},
      {"the echo would be the world", "-o w.wrl --echo w.wrl", 3,
       "conetree: The world \"w.wrl\" and the echo file \"w.wrl\" are the same file; nothing "
       "was written.\n",
       nullptr},
  };
  for (const auto& c : cases) {
    const Outcome r = Conetree(c.args, from_input);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.out, c.status == 0 ? world : "") << c.name;
    if (c.echo != nullptr) {
      EXPECT_EQ(ReadFile(c.echo), ReadFile("input.txt")) << c.name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("echo2.txt"));
  EXPECT_FALSE(std::filesystem::exists("w.wrl"));
}

// Run without INPUT where there is no input.txt, conetree tells how to name a description.
TEST_F(ConetreeTest, WithoutADescriptionSaysHowToNameOne) {
  std::filesystem::remove("input.txt");
  Outcome r = Conetree("--hud");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "conetree: input.txt: No such file or directory\n"
            "conetree: name a description: conetree FILE (- for standard input), or see "
            "conetree --help\n");
  // A description named and missing is a slip of the user's, not a question.
  r = Conetree("input.txt");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "conetree: input.txt: No such file or directory\n");
}

TEST_F(ConetreeTest, FindsTheShippedIncludeFilesFromAnyDirectory) {
  std::filesystem::remove_all("Node");
  std::filesystem::remove_all("Bckgrnd");
  std::filesystem::remove_all("Inc");
  Outcome r = Conetree("--hud --rotate --rotate-on over", "");  // data folder from the executable
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(ReadFile("conetree.wrl").find("PROTO RotateProto"), std::string::npos);
}

}  // namespace
}  // namespace quorbel
