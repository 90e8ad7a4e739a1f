#include "platform/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "testing/temp_dir.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

std::set<std::string> FilesHere() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Each case writes "new" to `name` after `setup`, committed or dropped, and then finds `file`
// holding `bytes` and `link` (when given) still a link.
TEST(ReplacingFileTest, WritesTheFileBehindTheName) {
  const struct {
    const char* name;
    std::string setup;
    const char* target;
    bool commit;
    const char* file;
    std::string bytes;
    const char* link;
  } cases[] = {
      {"new file", "", "w", true, "w", "new", nullptr},
      {"old file replaced", "printf old >w", "w", true, "w", "new", nullptr},
      {"dropped, old file kept", "printf old >w", "w", false, "w", "old", nullptr},
      {"dropped, no file made", "", "w", false, "", "", nullptr},
      {"link to a file", "mkdir d && printf old >d/w && ln -s d/w l", "l", true, "d/w", "new", "l"},
      {"link to a link", "mkdir d && printf old >d/w && ln -s w d/l && ln -s d/l l", "l", true,
       "d/w", "new", "d/l"},
      {"dangling link", "mkdir d && ln -s d/w l", "l", true, "d/w", "new", "l"},
      {"dropped through a link", "mkdir d && printf old >d/w && ln -s d/w l", "l", false, "d/w",
       "old", "l"},
      {"hard link", "printf old >w && ln w h", "h", true, "w", "new", nullptr},
      {"dropped hard link", "printf old >w && ln w h", "h", false, "w", "old", nullptr},
  };
  for (const auto& c : cases) {
    ScopedTempDir dir;
    if (!c.setup.empty()) {
      ASSERT_EQ(std::system(c.setup.c_str()), 0) << c.name;
    }
    const std::set<std::string> before = FilesHere();
    {
      ReplacingFile file(c.target);
      file.writer().Write("new");
      if (c.commit) file.Commit();
      EXPECT_FALSE(file.written_in_place()) << c.name;
    }
    if (*c.file != '\0') {
      EXPECT_EQ(ReadFile(c.file), c.bytes) << c.name;
    }
    if (c.link != nullptr) {
      EXPECT_TRUE(fs::is_symlink(c.link)) << c.name;
    }
    // No temporary file, here or beside the target: only a committed name may have come.
    std::set<std::string> after = FilesHere();
    std::set<std::string> expected = before;
    if (c.commit) {
      after.erase(c.target);
      expected.erase(c.target);
    }
    EXPECT_EQ(after, expected) << c.name;
    if (fs::exists("d")) {
      EXPECT_LE(std::distance(fs::directory_iterator("d"), {}), 2) << c.name;
    }
  }
}

TEST(ReplacingFileTest, KeepsModeAndHardLinks) {
  ScopedTempDir dir;
  WriteFile("w", "old");
  ASSERT_EQ(::chmod("w", 0741), 0);
  ASSERT_EQ(::link("w", "h"), 0);
  struct stat before {};
  ASSERT_EQ(::stat("w", &before), 0);
  ReplacingFile file("h");
  file.writer().Write("new");
  file.Commit();
  struct stat after {};
  ASSERT_EQ(::stat("w", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 07777, 0741u);
  EXPECT_EQ(ReadFile("h"), "new");

  ASSERT_EQ(::unlink("h"), 0);
  ReplacingFile single("w");
  single.writer().Write("newer");
  single.Commit();
  ASSERT_EQ(::stat("w", &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0741u);
  EXPECT_EQ(ReadFile("w"), "newer");
}

TEST(ReplacingFileTest, WritesDevicesDirectly) {
  ScopedTempDir dir;
  ReplacingFile null("/dev/null");
  null.writer().Write("gone");
  null.Commit();
  struct stat st {};
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(FilesHere().empty());
}

}  // namespace
}  // namespace quorbel
