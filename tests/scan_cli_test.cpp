// `conetree scan` and `conetree --dir` on real directories built for each test.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "run_conetree.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

// Every call starts a new process through the shell, so quotes and globs in `args` follow shell
// rules. Reports and output come back in the Outcome, and a run that did not exit normally has
// status -1, which no test here expects.
Outcome Conetree(const std::string& args, const std::string& prefix = "") {
  return testing_support::RunConetree(args, prefix);
}

// The sample tree: blanks, dashes, quotes, a backslash and UTF-8 bytes in names, which are
// written quoted, an empty directory, a link that would make a loop, a hard link pair and a file
// to exclude. Largest first, then by name.
constexpr const char* kSampleDescription =
    "proj [\n"
    "  \"a b\" [\n"
    "    { \"f 1.txt\" , #6 }\n"
    "  ]\n"
    "  { hard , #3 }\n"
    "  empty [ ]\n"
    "  \"x-y\" [\n"
    "    { loop , #0 }\n"
    "    { \"\xc3\xa9 \\\"q\\\"\\\\.c\" , #0 }\n"
    "  ]\n"
    "] ;\n";

// The echo writes every line end as CR LF.
std::string Echoed(std::string text) {
  // After the insert the line end sits at at + 1, so the step of 2 lands just past it; a smaller
  // step would find the same line end again and never finish. "a\nb\n" is hit at 1, becomes
  // "a\r\nb\n", is hit again at 4, and the search from 6 finds nothing more.
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) {
    text.insert(at, 1, '\r');
  }
  return text;
}

// gtest builds a new fixture for each test, so every test starts from its own copy of the sample
// tree and may change it freely. Paths are relative throughout, both here and in the commands.
class ScanCliTest : public testing::Test {
 protected:
  // Members are initialised before the constructor body runs, so dir_ exists before the first file
  // is written, although it is declared further down.
  ScanCliTest() {
    // Six bytes with the line end, which is the #6 in the description.
    WriteFile("proj/a b/f 1.txt", "hello\n");
    // Three bytes that the tree reaches by two names. The description counts them once, at
    // proj/hard as #3, and gives this name #0.
    WriteFile("proj/x-y/\xc3\xa9 \"q\"\\.c", "abc");
    WriteFile("proj/skip.o", "object");
    fs::create_directory("proj/empty");
    // The target is resolved from the folder that holds the link, so ".." is proj itself. The scan
    // must list the link as an entry of size 0 and not walk into it.
    fs::create_directory_symlink("..", "proj/x-y/loop");
    // The linked file has to exist already, so this comes after the write of that file.
    fs::create_hard_link("proj/x-y/\xc3\xa9 \"q\"\\.c", "proj/hard");
  }

  ScopedTempDir dir_;
};

TEST_F(ScanCliTest, ScanWritesTheDescription) {
  // The quotes keep the shell from expanding the pattern, so the program gets *.o itself.
  Outcome r = Conetree("scan proj --exclude '*.o'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kSampleDescription);

  // The same scan spelled otherwise: the value joined by =, the options before the folder, and a
  // trailing slash that must not change the root's name. With -o to a file nothing goes to
  // standard output.
  r = Conetree("scan --exclude=*.o -o desc.txt proj/");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile("desc.txt"), kSampleDescription);

  // A lone - after -o means standard output, so no file of that name may appear.
  r = Conetree("scan proj --exclude '*.o' --app -o -");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kSampleDescription);
  EXPECT_FALSE(fs::exists("-"));
}

TEST_F(ScanCliTest, FoldingIsTold) {
  // The full description has 8 entries, the root included. Folding hard, empty and x-y, with the
  // two files in x-y, takes away 5 and adds 1, which leaves the 4 allowed. The new entry's name
  // counts just the 3 direct siblings, while the report counts all 5, and its size is their sum, 3
  // + 0 + 0.
  Outcome r = Conetree("scan proj --exclude '*.o' --max-nodes 4");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "proj [\n"
            "  \"a b\" [\n"
            "    { \"f 1.txt\" , #6 }\n"
            "  ]\n"
            "  { _more_3_entries , #3 }\n"
            "] ;\n");
  EXPECT_EQ(r.err,
            "conetree: 5 of 8 entries folded into 1 _more_K_entries entries (--max-nodes 4); "
            "--max-nodes 0 keeps them all\n");

  // Quiet: the same description, nothing said.
  const std::string folded = r.out;
  r = Conetree("scan -q proj --exclude '*.o' --max-nodes 4");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, folded);
  EXPECT_EQ(r.err, "");
  r = Conetree("--dir proj --exclude '*.o' --max-nodes 4 --quiet -o w.wrl");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// Each scan option on a tree of its own: sizes in bytes after the names, t's entries largest
// first: cache (54), src (12), fake (10), b.o (2), deep (1).
TEST_F(ScanCliTest, ScanOptionsLeaveOutAndFold) {
  // Sizes add up from the files: src is 3 + 4 + 5 = 12 and cache is 44 + 10 = 54. Changing the
  // length of any text here changes sizes below, and may change the order of siblings too.
  WriteFile("t/b.o", "bo");
  WriteFile("t/src/a.o", "aaa");
  WriteFile("t/src/keep.c", "keep");
  WriteFile("t/src/gen/b.o", "bbbbb");
  WriteFile("t/cache/CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55\n");
  WriteFile("t/cache/blob", "0123456789");
  // The tag file has the right name but not the signature, so --exclude-caches must leave this
  // folder as it is.
  WriteFile("t/fake/CACHEDIR.TAG", "not a tag\n");
  WriteFile("t/deep/d1/d2/f", "f");
  // A carriage return kept at the end of the first pattern would stop it from matching any .o
  // file. The last line shows that plain LF works in the same file.
  WriteFile("patterns.txt", "*.o\r\n\r\ndeep/d1\n");
  // These three blocks are shared by the cases, which put them in different places because
  // siblings are ordered by the size that is left. Without its .o files src drops from 12 to 4 and
  // moves behind fake (10); an emptied cache goes last.
  const std::string cache = "  cache [\n    { CACHEDIR.TAG , #44 }\n    { blob , #10 }\n  ]\n";
  const std::string fake = "  fake [\n    { CACHEDIR.TAG , #10 }\n  ]\n";
  const std::string deep =
      "  deep [\n    d1 [\n      d2 [\n        { f , #1 }\n      ]\n    ]\n  ]\n";
  const struct {
    const char* name;
    const char* folder;  // where conetree runs
    std::string args;
    std::string description;
  } cases[] = {
      {"everything", ".", "scan t",
       "t [\n" + cache +
           "  src [\n    gen [\n      { b.o , #5 }\n    ]\n    { keep.c , #4 }\n"
           "    { a.o , #3 }\n  ]\n" +
           fake + "  { b.o , #2 }\n" + deep + "] ;\n"},
      {"no DIR: the working directory", "t", "scan --exclude-caches --max-depth 0",
       "t [\n  { _more_5_entries , #25 }\n] ;\n"},
      {"a pattern with / matches paths below the root, * across /", ".",
       "scan t --exclude 'src/*.o' --exclude=/deep/d1",
       "t [\n" + cache + fake + "  src [\n    { keep.c , #4 }\n    gen [ ]\n  ]\n" +
           "  { b.o , #2 }\n  deep [ ]\n] ;\n"},
      {"a leading / anchors nothing more", ".", "scan t --exclude /b.o --exclude 'src/gen'",
       "t [\n" + cache + fake + "  src [\n    { keep.c , #4 }\n    { a.o , #3 }\n  ]\n" + deep +
           "] ;\n"},
      {"patterns from a file, CR LF and empty lines", ".", "scan t --exclude-from patterns.txt",
       "t [\n" + cache + fake + "  src [\n    { keep.c , #4 }\n    gen [ ]\n  ]\n" +
           "  deep [ ]\n] ;\n"},
      {"caches shown empty, only with the signature", ".", "scan t --exclude-caches",
       "t [\n  src [\n    gen [\n      { b.o , #5 }\n    ]\n    { keep.c , #4 }\n"
       "    { a.o , #3 }\n  ]\n" +
           fake + "  { b.o , #2 }\n" + deep + "  cache [ ]\n] ;\n"},
      {"depth 1", ".", "scan t --max-depth 1",
       "t [\n  cache [\n    { _more_2_entries , #54 }\n  ]\n"
       "  src [\n    { _more_3_entries , #12 }\n  ]\n"
       "  fake [\n    { _more_1_entries , #10 }\n  ]\n  { b.o , #2 }\n"
       "  deep [\n    { _more_1_entries , #1 }\n  ]\n] ;\n"},
  };
  for (const auto& c : cases) {
    // The way back from the case's folder to the starting one: "./" for "." and "../" for "t".
    const std::string back = fs::relative(".", c.folder).string() + "/";
    // The shell opens the redirections after the cd, so they need the way back: RunConetree reads
    // both files in the starting folder. Left inside t, they would also exist before the scan
    // begins and be counted among its entries.
    const Outcome r = testing_support::RunConetree(
        c.args + " -q", std::string("cd ") + c.folder + " &&",
        ">" + back + "conetree.out 2>" + back + "conetree.err </dev/null");
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.out, c.description) << c.name;
  }
  // The kernel's pseudo file systems, seen from "/" one level deep.
  for (const bool pseudo : {false, true}) {
    // The pattern matches whatever lies below the first level, so a folder directly under / can
    // only show up empty. Without a node limit no name can vanish into a folded entry.
    const Outcome r = Conetree(std::string("scan / -q --max-nodes 0 --exclude '*/*'") +
                               (pseudo ? " --pseudo-file-systems" : ""));
    for (const char* name : {"proc", "sys", "dev"}) {
      // The two blanks of indent tie the match to a direct child of the root. The line must be
      // there exactly when the option is given.
      EXPECT_EQ(r.out.find(std::string("\n  ") + name + " [ ]\n") != std::string::npos, pseudo)
          << name << (pseudo ? " with" : " without") << " --pseudo-file-systems\n"
          << r.out;
    }
  }
}

// Exports made by ncdu and gdu open as the folder they describe would (the fixture's README
// tells how they were made).
TEST_F(ScanCliTest, ImportReadsExportsOfNcduAndGdu) {
  const std::string fixtures = QUORBEL_SOURCE_DIR "/tests/fixtures/import/";
  const std::string ncdu = fixtures + "ncdu-1.18.json";
  // Five entries stay and five are folded. The new names count direct children only, 3 + 1, so the
  // fifth folded entry lies deeper. The 2000 in the report is the default, as no --max-nodes is
  // given.
  Outcome r = Conetree("import " + ncdu + " --max-depth 1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "conetree: 5 of 10 entries folded into 2 _more_K_entries entries (--max-nodes 2000, "
            "--max-depth 1); --max-nodes 0 keeps them all\n");
  EXPECT_EQ(r.out,
            "proj [\n  src [\n    { _more_3_entries , #5004 }\n  ]\n"
            "  \"a b\" [\n    { _more_1_entries , #6 }\n  ]\n  empty [ ]\n  { hard , #0 }\n] ;\n");
  r = Conetree("import " + fixtures + "gdu-5.22.json --disk-usage -q -o gdu.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile("gdu.txt").find("\n  { hard , #4096 }\n"), std::string::npos);

  testing_support::WriteSmallIncludes();
  r = Conetree("--import " + ncdu + " --hud -o w.wrl");
  EXPECT_EQ(r.status, 0) << r.err;
  // The echo of the world's input must equal what the import command prints, apart from the line
  // ends.
  EXPECT_EQ(ReadFile("debug.txt"), Echoed(Conetree("import " + ncdu).out));
  EXPECT_NE(ReadFile("w.wrl").find("filename \"c++\""), std::string::npos);

  // Status 64 goes with a wrong command line, whose message ends with a hint at the help, and 3
  // with input that cannot be opened or understood.
  const struct {
    std::string args;
    int status;
    std::string err;
  } refusals[] = {
      {"import", 64,
       "conetree import: the export FILE is missing\nTry 'conetree import --help'.\n"},
      {"import nothing.json", 3, "conetree: nothing.json: No such file or directory\n"},
      {"import proj", 3, "conetree: proj: Is a directory\n"},
      {"import " + fixtures + "README.md", 3,
       "conetree: " + fixtures +
           "README.md: cannot be imported: malformed JSON (The JSON document has an improper "
           "structure: missing or superfluous commas, braces, missing keys, etc.)\n"},
      {"--import " + ncdu + " --exclude '*.o'", 64,
       "conetree: --exclude needs --dir DIR, not --import\nTry 'conetree --help'.\n"},
  };
  for (const auto& c : refusals) {
    r = Conetree(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

// A field the import does not read is skipped without being kept, however long: the import's
// memory follows what it keeps. A string of 128 MiB (and a key of 16 MiB, escaped, inside a
// value skipped whole) must not raise the run's peak memory to its length.
TEST_F(ScanCliTest, ALongSkippedStringIsNotKept) {
  {
    std::ofstream out("junk.json", std::ios::binary);
    // Written a piece at a time: the test's own peak is its runs' too, as they start forked.
    const std::string piece(1 << 20, 'a');
    out << R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1,"junk":")";
    for (int i = 0; i < 128; ++i) out << piece;
    out << R"("},[{"name":"/r","more":{")";
    for (int i = 0; i < (16 << 20) / 6; ++i) out << "\\u0041";
    out << R"(":[true]}},{"name":"f","asize":5,"dsize":4096}]])" << '\n';
  }
  const Outcome r = Conetree("import junk.json");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "r [\n  { f , #5 }\n] ;\n");
  rusage children{};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
  // Kept whole, the string alone would take 128 MiB and more; the run takes 5 MiB, and some
  // 64 MiB under the sanitizers.
  EXPECT_LT(children.ru_maxrss, 96 << 10) << "kilobytes at the peak of the largest run";
}

// Mistakes in the command line give status 64 and name the command whose help to read; a folder
// that cannot be scanned gives 3 and no hint.
TEST_F(ScanCliTest, BadCommandLines) {
  // In the --size-unit case, -x is taken as that option's value although it is also an option by
  // itself, so the complaint is about --trans-x, which has nothing after it.
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"scan --max-depth x", 64,
       "conetree scan: --max-depth takes a whole number from 0 up, not 'x'\n"
       "Try 'conetree scan --help'.\n"},
      {"scan proj other", 64,
       "conetree scan: only one DIR may be given, not 'other'\nTry 'conetree scan --help'.\n"},
      {"scan proj --bogus", 64,
       "conetree scan: unknown option '--bogus'\nTry 'conetree scan --help'.\n"},
      {"scan proj --max-nodes -1", 64,
       "conetree scan: --max-nodes takes a whole number from 0 to 4294967295, not '-1'\n"
       "Try 'conetree scan --help'.\n"},
      {"scan proj --exclude", 64,
       "conetree scan: --exclude needs a value\nTry 'conetree scan --help'.\n"},
      {"scan proj -V", 64, "conetree scan: unknown option '-V'\nTry 'conetree scan --help'.\n"},
      {"--max-nodes 3 input.txt", 64,
       "conetree: --max-nodes needs --dir DIR or --import FILE\nTry 'conetree --help'.\n"},
      {"-x", 64, "conetree: -x needs --dir DIR\nTry 'conetree --help'.\n"},
      {"--dir proj desc.txt", 64,
       "conetree: --dir takes the place of the description file 'desc.txt'\n"
       "Try 'conetree --help'.\n"},
      {"--dir proj input.txt", 64,
       "conetree: --dir takes the place of the description file 'input.txt'\n"
       "Try 'conetree --help'.\n"},
      {"--dir proj --size-unit -x --trans-x", 64,
       "conetree: --trans-x needs a value\nTry 'conetree --help'.\n"},
      {"--dir proj --dir proj", 64,
       "conetree: only one --dir may be given\nTry 'conetree --help'.\n"},
      {"scan nothing", 3, "conetree: nothing: No such file or directory\n"},
      {"scan proj/hard", 3, "conetree: proj/hard: Not a directory\n"},
      {"--dir nothing", 3, "conetree: nothing: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    Outcome r = Conetree(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

// --dir gives what scan and a generation of its description give, and a VRML browser reads it.
TEST_F(ScanCliTest, DirGeneratesTheWorldOfTheScan) {
  testing_support::WriteSmallIncludes();
  Outcome r = Conetree("--dir proj --exclude '*.o' --readable -o dir.wrl");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile("debug.txt"), Echoed(kSampleDescription));

  ASSERT_EQ(Conetree("scan proj --exclude '*.o' -o desc.txt").status, 0);
  r = Conetree("desc.txt --layout bytes --readable -o file.wrl");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string world = ReadFile("dir.wrl");
  EXPECT_EQ(world, ReadFile("file.wrl"));
  // The world's strings escape the quotes and the backslash as the description does.
  EXPECT_NE(world.find("filename \"\xc3\xa9 \\\"q\\\"\\\\.c\""), std::string::npos) << world;

  if (std::system("command -v tovrmlx3d >/dev/null") != 0) GTEST_SKIP() << "no tovrmlx3d";
  const int raw = std::system("tovrmlx3d dir.wrl >dir.x3dv 2>tovrmlx3d.err");
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFile("tovrmlx3d.err");
}

// A directory bind-mounted below itself is shown once, and empty where it comes again.
TEST_F(ScanCliTest, BindMountBelowItselfIsShownOnce) {
  // The mount point must exist before the bind mount, and it is made outside the new mount
  // namespace.
  fs::create_directory("proj/a b/again");
  if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace";
  // RunConetree appends the program and its arguments after the script, so sh sees the program as
  // $0 and the rest as $@. The single quotes keep the outer shell from expanding these, and exec
  // makes conetree's exit status that of the whole command. The mount lives only in the namespace
  // of this run.
  Outcome r =
      Conetree("scan proj --exclude '*.o'",
               "unshare -m sh -c 'mount --bind proj \"proj/a b/again\" && exec \"$0\" \"$@\"'");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected = kSampleDescription;
  const std::string file_line = "    { \"f 1.txt\" , #6 }\n";
  // The second appearance has size 0, so it sorts after the 6 bytes of the file beside it.
  expected.insert(expected.find(file_line) + file_line.size(), "    again [ ]\n");
  EXPECT_EQ(r.out, expected);
}

// Permissions do not stop root, so as root the program runs as nobody.
TEST_F(ScanCliTest, UnreadableDirectoryIsReportedAndLeftOut) {
  testing_support::WriteSmallIncludes();
  // Neither this file nor its folder may show in the description, which must equal that of the
  // tree without them.
  WriteFile("proj/locked/inner", "secret");
  std::string prefix;
  if (::geteuid() == 0) {
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    // Skipped where nobody cannot run the program (no setpriv, or a build folder closed to it).
    const std::string probe =
        prefix + " " QUORBEL_BINARY_DIR "/bin/conetree --version >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "nobody cannot run conetree here";
    // nobody writes the world and the echo here and reads the tree.
    fs::permissions(dir_.path(), fs::perms::all);
  }
  // The folder is closed only after its file is written and after the possible skip, so a skipped
  // test leaves it open.
  fs::permissions("proj/locked", fs::perms::none);
  Outcome r = Conetree("scan proj --exclude '*.o'", prefix);
  // Status 1 means that the work was done but something was left out, unlike 3, where nothing is
  // written.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "conetree: cannot read 'proj/locked': Permission denied\n");
  EXPECT_EQ(r.out, kSampleDescription);

  // The world is written all the same, and the status tells of the loss.
  r = Conetree("--dir proj --exclude '*.o' -o w.wrl", prefix);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "conetree: cannot read 'proj/locked': Permission denied\n");
  EXPECT_EQ(ReadFile("debug.txt"), Echoed(kSampleDescription));
  EXPECT_TRUE(fs::exists("w.wrl"));
  // Opened again because an owner other than root cannot list or empty a folder without
  // permissions, which would get in the way of removing the tree. The checks above are EXPECTs, so
  // a failure still reaches this line.
  fs::permissions("proj/locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace quorbel
