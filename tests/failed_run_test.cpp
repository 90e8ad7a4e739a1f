// What a run leaves behind when it fails, or writes where files are not what they seem: every
// file around it, byte for byte. Nothing the user had is lost, the echo holds what was read,
// and a world or a page that could not be written in full leaves the last good one as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "build_features.h"
#include "run_conetree.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

using testing_support::Outcome;
using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

const std::string kDescription = "root [ { a.txt , #10 } { b.txt , #20 } ] ;\r\n";
const std::string kOldWorld = "#VRML V2.0 utf8\r\n# a world worth keeping\r\n";
const std::string kOldEcho = "an echo of an earlier run\r\n";
// How every new world begins, where an old one begins "# a world worth keeping".
const std::string kNewWorld = "#VRML V2.0 utf8\r\n#\r\n";
const std::string kNoData = "QUORBEL_DATA_DIR=";
const std::string kData = "QUORBEL_DATA_DIR=" QUORBEL_BINARY_DIR "/share/quorbel";

// Runs the program in the background with its reports going into a full pipe, err.fifo, so
// that it stops at its first report; once it holds an unnamed file in the working directory (a
// file to put in place of another), SIGTERM ends it, and status.txt gets its exit status. No
// waiting on the clock: it cannot get past that report. Should it end first, status.txt says
// how.
const std::string kTerminatedAtFirstReport =
    "sh -c 'exec 3<>err.fifo; "
    "dd if=/dev/zero of=/dev/fd/3 oflag=nonblock bs=4096 2>/dev/null; "
    "dd if=/dev/zero of=/dev/fd/3 oflag=nonblock bs=1 2>/dev/null; "
    "\"$0\" \"$@\" 2>&3 & pid=$!; "
    "until ls -l /proc/$pid/fd 2>/dev/null | grep -q \"/#[0-9]* (deleted)\"; do "
    "kill -0 $pid 2>/dev/null || break; done; "
    "kill -TERM $pid; { wait $pid; echo $? >status.txt; } 2>/dev/null'";

// A description `depth` directories deep, one file at the bottom.
std::string DeepDescription(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "d [\r\n";
  text += "{ f.txt , #1 }\r\n";
  for (int i = 0; i < depth; ++i) text += "]\r\n";
  return text + ";\r\n";
}

// A root with `n` files: a world of several megabytes.
std::string WideDescription(int n) {
  std::string text = "root [\r\n";
  for (int i = 0; i < n; ++i)
    text += "{ file" + std::to_string(i) + ".txt , #" + std::to_string(i) + " }\r\n";
  return text + "] ;\r\n";
}

// Every file below the working directory, by its relative name.
std::set<std::string> FilesHere() {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    std::error_code loop;  // a loop of links is no directory, and is listed
    if (!entry.is_directory(loop)) files.insert(entry.path().lexically_relative(".").string());
  }
  return files;
}

struct FileCheck {
  // kLinkTo: a symbolic link whose text is `bytes`. kOwnerMode: `bytes` is "uid:gid mode", the
  // mode in octal.
  enum Kind { kAbsent, kEquals, kStartsWith, kEndsWith, kContains, kLacks, kLinkTo, kOwnerMode };
  const char* name;
  Kind kind;
  std::string bytes;
};

struct FailedRunCase {
  const char* name;
  std::string setup;  // shell commands run first, here
  std::string args;
  int status;
  std::string err;  // the whole of stderr
  std::vector<FileCheck> files;
  std::string prefix = kNoData;
  std::string streams = testing_support::kCapturedStreams;
  bool root_only = false;  // the setup hands files to another owner
  bool as_nobody = false;  // run as nobody when root, whom permissions do not stop
};

// Permissions do not stop root: as root the program runs as nobody, where nobody can run it and
// write here. Empty when it cannot.
std::optional<std::string> AsNobody(const std::string& prefix) {
  if (::geteuid() != 0) return prefix;
  const std::string nobody = prefix + " setpriv --reuid=65534 --regid=65534 --clear-groups";
  const std::string probe =
      nobody + " " QUORBEL_BINARY_DIR "/bin/conetree --version >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) return std::nullopt;
  std::filesystem::permissions(".", std::filesystem::perms::all);
  return nobody;
}

std::string OwnerMode(const char* name) {
  struct stat st {};
  if (::lstat(name, &st) != 0) return "missing";
  char text[64];
  std::snprintf(text, sizeof text, "%u:%u %o", static_cast<unsigned>(st.st_uid),
                static_cast<unsigned>(st.st_gid), static_cast<unsigned>(st.st_mode & 07777));
  return text;
}

class FailedRunTest : public testing::Test {
 protected:
  FailedRunTest() {
    WriteFile("input.txt", kDescription);
    WriteFile("old.wrl", kOldWorld);
    testing_support::WriteSmallIncludes();
  }
  ScopedTempDir dir_;
};

TEST_F(FailedRunTest, LeavesEveryFileAsTabled) {
  using F = FileCheck;
  const std::string same = " are the same file; nothing was written.\n";
  const FailedRunCase cases[] = {
      {"early overflow writes out the echo and keeps the last good world",
       "",
       "--scale 'exp(1000)' -o old.wrl",
       3,
       "conetree: Floating point overflow in SCALE\n",
       {{"debug.txt", F::kEquals, kDescription}, {"old.wrl", F::kEquals, kOldWorld}}},
      {"early overflow leaves no world where there was none",
       "",
       "--scale 'exp(1000)'",
       3,
       "conetree: Floating point overflow in SCALE\n",
       {{"debug.txt", F::kEquals, kDescription}, {"conetree.wrl", F::kAbsent, ""}}},
      {"faulty formula keeps the last good world",
       "",
       "--scale foo -o old.wrl",
       1,
       "conetree: Function SCALE is not correct.\n",
       {{"debug.txt", F::kEquals, kDescription}, {"old.wrl", F::kEquals, kOldWorld}}},
      {"missing output folder writes out the echo",
       "",
       "-o missing/w.wrl",
       3,
       "conetree: missing/w.wrl: No such file or directory\n",
       {{"debug.txt", F::kEquals, kDescription}}},
      {"full disk writes out the echo",
       "",
       "-o /dev/full",
       3,
       "conetree: /dev/full: No space left on device\n",
       {{"debug.txt", F::kEquals, kDescription}}},
      {"unreadable include keeps the last good world",
       "",
       "--leaf-inc /proc/self/mem -o old.wrl",
       3,
       "conetree: /proc/self/mem: Input/output error\n",
       {{"debug.txt", F::kEquals, kDescription}, {"old.wrl", F::kEquals, kOldWorld}}},
      {"terminated run keeps the last good world and leaves no temporary file",
       "mkfifo err.fifo",
       "--scale foo -o old.wrl",
       0,
       "",
       {{"status.txt", F::kEquals, "143\n"},
        {"debug.txt", F::kAbsent, ""},
        {"old.wrl", F::kEquals, kOldWorld}},
       kNoData + " " + kTerminatedAtFirstReport},
      {"terminated run to standard output leaves no temporary file",
       "mkfifo err.fifo && mkdir tmp",
       "--scale foo -o -",
       0,
       "",
       {{"status.txt", F::kEquals, "143\n"}, {"debug.txt", F::kAbsent, ""}},
       kNoData + " TMPDIR=$PWD/tmp " + kTerminatedAtFirstReport},
      {"terminated scan keeps FILE and leaves no temporary file",
       "mkfifo err.fifo && mkdir -p tree/a tree/b tree/c",
       "scan tree --max-nodes 2 -o old.wrl",
       0,
       "",
       {{"status.txt", F::kEquals, "143\n"}, {"old.wrl", F::kEquals, kOldWorld}},
       kTerminatedAtFirstReport},
      {"scan does not see its own output",
       "",
       "scan . -o desc.txt",
       0,
       "",
       {{"desc.txt", F::kContains, "{ old.wrl , #"}, {"desc.txt", F::kLacks, "desc.txt"}}},
      {"description error leaves the world untouched",
       "printf 'root [ { a-b } ] ;' >input.txt",
       "-o old.wrl",
       2,
       "conetree: Scanning error, position  11 of line    1\n"
       "conetree: Token can not start with this.\n",
       {{"debug.txt", F::kEquals, "root [ { a-"}, {"old.wrl", F::kEquals, kOldWorld}}},
      {"description named debug.txt",
       "cp input.txt debug.txt",
       "debug.txt",
       3,
       "conetree: The description \"debug.txt\" and the echo file \"debug.txt\"" + same,
       {{"debug.txt", F::kEquals, kDescription}, {"conetree.wrl", F::kAbsent, ""}}},
      {"description debug.txt by another spelling",
       "cp input.txt debug.txt",
       "./debug.txt",
       3,
       "conetree: The description \"./debug.txt\" and the echo file \"debug.txt\"" + same,
       {{"debug.txt", F::kEquals, kDescription}, {"conetree.wrl", F::kAbsent, ""}}},
      {"world named debug.txt, no echo yet",
       "",
       "-o debug.txt",
       3,
       "conetree: The world \"debug.txt\" and the echo file \"debug.txt\"" + same,
       {{"debug.txt", F::kAbsent, ""}}},
      {"world named debug.txt beside an old echo",
       "printf '" + kOldEcho + "' >debug.txt",
       "-o debug.txt",
       3,
       "conetree: The world \"debug.txt\" and the echo file \"debug.txt\"" + same,
       {{"debug.txt", F::kEquals, kOldEcho}}},
      {"world named as the description",
       "",
       "-o input.txt",
       3,
       "conetree: The description \"input.txt\" and the world \"input.txt\"" + same,
       {{"input.txt", F::kEquals, kDescription}, {"debug.txt", F::kAbsent, ""}}},
      {"world named as the description through a folder",
       "mkdir sub",
       "-o sub/../input.txt",
       3,
       "conetree: The description \"input.txt\" and the world \"sub/../input.txt\"" + same,
       {{"input.txt", F::kEquals, kDescription}, {"debug.txt", F::kAbsent, ""}}},
      {"world is a symbolic link to the description",
       "ln -s input.txt link.wrl",
       "-o link.wrl",
       3,
       "conetree: The description \"input.txt\" and the world \"link.wrl\"" + same,
       {{"input.txt", F::kEquals, kDescription}}},
      {"world is a hard link to the description",
       "ln input.txt hard.wrl",
       "-o hard.wrl",
       3,
       "conetree: The description \"input.txt\" and the world \"hard.wrl\"" + same,
       {{"input.txt", F::kEquals, kDescription}, {"hard.wrl", F::kEquals, kDescription}}},
      {"scan of a missing folder leaves FILE",
       "",
       "scan no-such-dir -o old.wrl",
       3,
       "conetree: no-such-dir: No such file or directory\n",
       {{"old.wrl", F::kEquals, kOldWorld}}},
      {"scan into a missing folder",
       "",
       "scan . -o missing/d.txt",
       3,
       "conetree: missing/d.txt: No such file or directory\n",
       {}},

      // Links, devices and hard links: the file behind a name is written, never the name.
      {"world through a link to standard output",
       "ln -s /proc/self/fd/1 out.wrl",
       "-o out.wrl",
       0,
       "",
       {{"out.wrl", F::kLinkTo, "/proc/self/fd/1"},
        {"d.txt", F::kStartsWith, kNewWorld},
        {"debug.txt", F::kEquals, kDescription}},
       kNoData,
       ">d.txt 2>conetree.err </dev/null"},
      {"scan through a link to standard output",
       "mkdir -p t/u && ln -s /proc/self/fd/1 out",
       "scan t -o out",
       0,
       "",
       {{"out", F::kLinkTo, "/proc/self/fd/1"}, {"d.txt", F::kEquals, "t [\n  u [ ]\n] ;\n"}},
       kNoData,
       ">d.txt 2>conetree.err </dev/null"},
      {"world to /dev/stdout",
       "",
       "-o /dev/stdout",
       0,
       "",
       {{"/dev/stdout", F::kLinkTo, "/proc/self/fd/1"},
        {"d.txt", F::kStartsWith, kNewWorld},
        {"debug.txt", F::kEquals, kDescription}},
       kNoData,
       ">d.txt 2>conetree.err </dev/null"},
      // A character device holds nothing that a write could destroy: /dev/null is never "one
      // file" with another stream, nor with the echo.
      {"world and reports to /dev/null",
       "",
       "-o /dev/null --echo /dev/null",
       0,
       "",
       {{"debug.txt", F::kAbsent, ""}},
       kNoData,
       ">conetree.out 2>/dev/null </dev/null"},
      // As the shell does, a loop of links is refused, not replaced by a file.
      {"world through a loop of links",
       "ln -s loop2.wrl loop1.wrl && ln -s loop1.wrl loop2.wrl",
       "-o loop1.wrl",
       3,
       "conetree: loop1.wrl: Too many levels of symbolic links\n",
       {{"loop1.wrl", F::kLinkTo, "loop2.wrl"},
        {"loop2.wrl", F::kLinkTo, "loop1.wrl"},
        {"debug.txt", F::kEquals, kDescription}}},
#if QUORBEL_WEB
      {"web page to /dev/stdout",
       "",
       "--html /dev/stdout",
       3,
       "conetree: /dev/stdout: The web page must be a regular file, with X_ITE's script beside "
       "it\n",
       {{"/dev/stdout", F::kLinkTo, "/proc/self/fd/1"},
        {"d.txt", F::kEquals, ""},
        {"debug.txt", F::kAbsent, ""},
        {"conetree.wrl", F::kAbsent, ""}},
       kData,
       ">d.txt 2>conetree.err </dev/null"},
#endif
      {"world through a link into another folder",
       "mkdir sub && cp old.wrl sub/w.wrl && ln -s sub/w.wrl link.wrl",
       "-o link.wrl",
       0,
       "",
       {{"link.wrl", F::kLinkTo, "sub/w.wrl"},
        {"sub/w.wrl", F::kStartsWith, kNewWorld},
        {"old.wrl", F::kEquals, kOldWorld},
        {"debug.txt", F::kEquals, kDescription}}},
      {"world through a dangling link",
       "mkdir sub && ln -s sub/new.wrl link.wrl",
       "-o link.wrl",
       0,
       "",
       {{"link.wrl", F::kLinkTo, "sub/new.wrl"},
        {"sub/new.wrl", F::kStartsWith, kNewWorld},
        {"debug.txt", F::kEquals, kDescription}}},
      {"hard-linked world stays one file",
       "ln old.wrl hard.wrl",
       "-o hard.wrl",
       0,
       "",
       {{"hard.wrl", F::kStartsWith, kNewWorld},
        {"old.wrl", F::kStartsWith, kNewWorld},
        {"debug.txt", F::kEquals, kDescription}}},
      {"replaced world keeps owner, group and mode",
       "chown 65534:65534 old.wrl && chmod 6751 old.wrl",
       "-o old.wrl",
       0,
       "",
       {{"old.wrl", F::kStartsWith, kNewWorld},
        {"old.wrl", F::kOwnerMode, "65534:65534 6751"},
        {"debug.txt", F::kEquals, kDescription}},
       kNoData,
       testing_support::kCapturedStreams,
       true},

      // A folder that takes no new file has the old one written in place.
      {"world in a read-only folder is written in place",
       "mkdir ro && cp old.wrl ro/w.wrl && chmod 666 ro/w.wrl && chmod 555 ro",
       "-o ro/w.wrl",
       0,
       "conetree: warning: ro/w.wrl was written in place, as its folder takes no new file; a "
       "failure on the way would have left it part written\n",
       {{"ro/w.wrl", F::kStartsWith, kNewWorld}, {"debug.txt", F::kEquals, kDescription}},
       kNoData,
       testing_support::kCapturedStreams,
       false,
       true},
      {"scan into a read-only folder is written in place",
       "mkdir -p ro t/u && cp old.wrl ro/d.txt && chmod 666 ro/d.txt && chmod 555 ro",
       "scan t -o ro/d.txt",
       0,
       "conetree: warning: ro/d.txt was written in place, as its folder takes no new file; a "
       "failure on the way would have left it part written\n",
       {{"ro/d.txt", F::kEquals, "t [\n  u [ ]\n] ;\n"}},
       kNoData,
       testing_support::kCapturedStreams,
       false,
       true},

      // Numbers a float cannot hold are written as they are, with a warning.
      {"translation beyond float range is kept and warned of",
       "",
       "--trans-y 'exp(90)' -o w.wrl",
       0,
       "conetree: warning: the function Y translation gives numbers beyond the range of VRML's "
       "single-precision floats; viewers may show the world wrongly or not at all\n",
       {{"w.wrl", F::kContains, "translation 0  1.2E+0039 "},
        {"debug.txt", F::kEquals, kDescription}}},
      {"scale beyond float range with a missing include keeps its status",
       "",
       "--scale 'exp(90)' --leaf-inc none.inc -o w.wrl",
       1,
       "conetree: none.inc does not exist.\n"
       "conetree: warning: the function SCALE gives numbers beyond the range of VRML's "
       "single-precision floats; viewers may show the world wrongly or not at all\n",
       {{"w.wrl", F::kStartsWith, kNewWorld}, {"debug.txt", F::kEquals, kDescription}}},

      // Indentation stops at 64 levels: 192 blanks.
      {"deep readable world indents at most 64 levels",
       "",
       "--readable deep.txt -o deep.wrl",
       0,
       "",
       {{"deep.wrl", F::kContains, "\r\n" + std::string(192, ' ') + "Transform {\r\n"},
        {"deep.wrl", F::kLacks, std::string(193, ' ')},
        {"debug.txt", F::kEquals, DeepDescription(100)}}},

      // Standard streams are files of the run too.
      {"world to standard output that is the echo",
       "",
       "-o -",
       3,
       "conetree: Standard output is the echo file \"debug.txt\"; nothing was written.\n",
       {{"debug.txt", F::kEquals, ""}},
       kNoData,
       ">debug.txt 2>conetree.err </dev/null"},
      {"world appended to standard output that is the echo",
       "printf '" + kOldEcho + "' >debug.txt",
       "-o -",
       3,
       "conetree: Standard output is the echo file \"debug.txt\"; nothing was written.\n",
       {{"debug.txt", F::kEquals, kOldEcho}},
       kNoData,
       ">>debug.txt 2>conetree.err </dev/null"},
      {"world to closed standard output",
       "",
       "-o -",
       3,
       "conetree: (standard output): Bad file descriptor\n",
       {{"debug.txt", F::kAbsent, ""}},
       kNoData,
       ">&- 2>conetree.err </dev/null"},
      {"scan to closed standard output",
       "",
       "scan .",
       3,
       "conetree: (standard output): Bad file descriptor\n",
       {},
       kNoData,
       ">&- 2>conetree.err </dev/null"},
      {"reports with standard error closed stay out of the echo",
       "",
       "-o missing/w.wrl",
       3,
       "",
       {{"debug.txt", F::kEquals, kDescription}},
       kNoData,
       ">conetree.out 2>&- </dev/null"},
      {"reports into the echo",
       "",
       "",
       3,
       "",
       {{"debug.txt", F::kEquals,
         "conetree: Standard error is the echo file \"debug.txt\"; nothing was written.\n"},
        {"conetree.wrl", F::kAbsent, ""}},
       kNoData,
       ">conetree.out 2>debug.txt </dev/null"},
      {"description from standard input that is the echo",
       "printf '" + kOldEcho + "' >debug.txt",
       "-",
       3,
       "conetree: Standard input is the echo file \"debug.txt\"; nothing was written.\n",
       {{"debug.txt", F::kEquals, kOldEcho}, {"conetree.wrl", F::kAbsent, ""}},
       kNoData,
       ">conetree.out 2>conetree.err <debug.txt"},

      // Dangling links name the file they would create.
      {"echo is a dangling link to the world",
       "ln -s w.wrl debug.txt",
       "-o w.wrl",
       3,
       "conetree: The world \"w.wrl\" and the echo file \"debug.txt\"" + same,
       {{"debug.txt", F::kLinkTo, "w.wrl"}, {"w.wrl", F::kAbsent, ""}}},
      {"world is a dangling link to the echo",
       "ln -s debug.txt w.wrl",
       "-o w.wrl",
       3,
       "conetree: The world \"w.wrl\" and the echo file \"debug.txt\"" + same,
       {{"w.wrl", F::kLinkTo, "debug.txt"}, {"debug.txt", F::kAbsent, ""}}},
      {"echo is a link to another file",
       "printf '" + kOldEcho + "' >other.txt && ln -s other.txt debug.txt",
       "",
       3,
       "conetree: The echo file \"debug.txt\" is a symbolic link, which a run does not follow; "
       "nothing was written.\n",
       {{"debug.txt", F::kLinkTo, "other.txt"},
        {"other.txt", F::kEquals, kOldEcho},
        {"conetree.wrl", F::kAbsent, ""}}},

#if QUORBEL_WEB
      // X_ITE's script is a fourth file of a run with a web page.
      {"script beside the page would overwrite the description",
       "cp input.txt x_ite.min.js",
       "x_ite.min.js -o w.wrl --html p.html",
       3,
       "conetree: x_ite.min.js: X_ITE's script, which goes beside the web page, would overwrite "
       "the description\n",
       {{"x_ite.min.js", F::kEquals, kDescription},
        {"w.wrl", F::kAbsent, ""},
        {"p.html", F::kAbsent, ""}},
       kData},
      {"script beside the page would overwrite the world",
       "",
       "-o x_ite.min.js --html p.html",
       3,
       "conetree: x_ite.min.js: X_ITE's script, which goes beside the web page, would overwrite "
       "the world\n",
       {{"x_ite.min.js", F::kAbsent, ""}, {"p.html", F::kAbsent, ""}},
       kData},
      // The world goes in place with the page, just before it: a page that cannot be written
      // leaves the last good world beside the last good page.
      {"a page that cannot be written keeps the last good world",
       "",
       "-o old.wrl --html missing/p.html",
       3,
       "conetree: missing/p.html: No such file or directory\n",
       {{"old.wrl", F::kEquals, kOldWorld}, {"debug.txt", F::kEquals, kDescription}},
       kData},
      {"a file named as the script is kept",
       "printf 'mine' >x_ite.min.js",
       "-o w.wrl --html p.html",
       3,
       "conetree: x_ite.min.js: The web page needs X_ITE's script under this name, and this "
       "file is not that script; it was kept. Move it away, or write the page into another "
       "folder.\n",
       {{"x_ite.min.js", F::kEquals, "mine"},
        {"w.wrl", F::kAbsent, ""},
        {"p.html", F::kAbsent, ""}},
       kData},
#endif
  };
  for (const auto& c : cases) {
    if (c.root_only && ::geteuid() != 0) continue;
    ScopedTempDir dir;
    WriteFile("input.txt", kDescription);
    WriteFile("old.wrl", kOldWorld);
    WriteFile("deep.txt", DeepDescription(100));
    testing_support::WriteSmallIncludes();
    if (!c.setup.empty()) {
      ASSERT_EQ(std::system(c.setup.c_str()), 0) << c.name;
    }
    const std::set<std::string> before = FilesHere();

    std::optional<std::string> prefix = c.prefix;
    if (c.as_nobody) prefix = AsNobody(c.prefix);
    if (!prefix) {
      ADD_FAILURE() << c.name << ": nobody cannot run conetree here";
      continue;
    }
    const Outcome r = testing_support::RunConetree(c.args, *prefix, c.streams);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;

    std::set<std::string> expected = before;
    for (const FileCheck& f : c.files) {
      const bool here = !std::string_view(f.name).starts_with('/');
      std::error_code ignored;
      const bool exists = std::filesystem::exists(std::filesystem::symlink_status(f.name, ignored));
      if (f.kind == FileCheck::kAbsent) {
        EXPECT_FALSE(exists) << c.name << ": " << f.name;
        if (here) expected.erase(f.name);
        continue;
      }
      ASSERT_TRUE(exists) << c.name << ": " << f.name;
      if (here) expected.insert(f.name);
      if (f.kind == FileCheck::kLinkTo) {
        ASSERT_TRUE(std::filesystem::is_symlink(f.name)) << c.name << ": " << f.name;
        EXPECT_EQ(std::filesystem::read_symlink(f.name).string(), f.bytes) << c.name;
        continue;
      }
      if (f.kind == FileCheck::kOwnerMode) {
        EXPECT_EQ(OwnerMode(f.name), f.bytes) << c.name << ": " << f.name;
        continue;
      }
      const std::string bytes = ReadFile(f.name);
      switch (f.kind) {
        case FileCheck::kEquals:
          EXPECT_EQ(bytes, f.bytes) << c.name << ": " << f.name;
          break;
        case FileCheck::kStartsWith:
          EXPECT_TRUE(bytes.starts_with(f.bytes)) << c.name << ": " << f.name << " starts with\n"
                                                  << bytes.substr(0, 200);
          break;
        case FileCheck::kLacks:
          EXPECT_EQ(bytes.find(f.bytes), std::string::npos) << c.name << ": " << f.name;
          break;
        case FileCheck::kEndsWith:
          EXPECT_TRUE(bytes.ends_with(f.bytes))
              << c.name << ": " << f.name << " ends with\n"
              << bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), 200));
          break;
        default:
          EXPECT_NE(bytes.find(f.bytes), std::string::npos) << c.name << ": " << f.name;
          break;
      }
    }
    // Nothing else appeared or went: no temporary file, no half-made output.
    EXPECT_EQ(FilesHere(), expected) << c.name;
    // Read-only folders of the setup, open again for the clean-up.
    EXPECT_EQ(std::system("chmod -R u+w ."), 0) << c.name;
  }
}

// Several write buffers' worth of world were written out before the overflow, and dropped.
TEST_F(FailedRunTest, LateOverflowKeepsTheLastGoodWorld) {
  WriteFile("input.txt", WideDescription(100000));
  const std::set<std::string> before = FilesHere();
  const Outcome r = testing_support::RunConetree("--trans-y 'exp(1000/#3)' -o old.wrl", kNoData);
  ASSERT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(ReadFile("old.wrl"), kOldWorld);
  std::set<std::string> expected = before;
  expected.insert("debug.txt");
  EXPECT_EQ(FilesHere(), expected);
}

// Runs side by side in one folder each put their echo and world in place whole: the echo is
// one run's, never a mix of two or one cut short.
TEST_F(FailedRunTest, TwoRunsAtOnceLeaveOneWholeEcho) {
  // The second run starts once the first one's echo has begun to show (or is in place).
  const std::string a = WideDescription(400000);
  const std::string b = kDescription;
  WriteFile("a.txt", a);
  WriteFile("b.txt", b);
  const std::string conetree = QUORBEL_BINARY_DIR "/bin/conetree";
  const std::string both = "rm -f debug.txt; " + kNoData + " " + conetree +
                           " a.txt -o a.wrl 2>/dev/null & until [ -s debug.txt ]; do :; done; " +
                           kNoData + " " + conetree + " b.txt -o b.wrl 2>/dev/null; wait";
  const std::set<std::string> before = FilesHere();
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(std::system(both.c_str()), 0);
    const std::string echo = ReadFile("debug.txt");
    EXPECT_TRUE(echo == a || echo == b) << "round " << round << ": " << echo.size() << " bytes";
  }
  std::set<std::string> expected = before;
  expected.insert({"debug.txt", "a.wrl", "b.wrl"});
  EXPECT_EQ(FilesHere(), expected);
}

TEST_F(FailedRunTest, ScanReplacesFileOnlyWhenItSucceeds) {
  std::filesystem::create_directories("tree/sub");
  WriteFile("tree/sub/a.txt", "12345");
  std::filesystem::permissions("old.wrl", std::filesystem::perms(0640));
  const Outcome r = testing_support::RunConetree("scan tree -o old.wrl", "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile("old.wrl").substr(0, 5), "tree ");
  EXPECT_EQ(std::filesystem::status("old.wrl").permissions(), std::filesystem::perms(0640));
  const std::set<std::string> left = FilesHere();
  EXPECT_TRUE(std::none_of(left.begin(), left.end(),
                           [](const std::string& f) { return f.starts_with(".old.wrl."); }));
}

TEST_F(FailedRunTest, NegativeZeroKeepsItsSign) {
  const Outcome r = testing_support::RunConetree("--trans-y 'sin(0*(0-1))'", "QUORBEL_DATA_DIR=");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile("conetree.wrl").find("translation 0 -0.00 "), std::string::npos);
}

}  // namespace
}  // namespace quorbel
