#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

TEST(PathsTest, NativeNameTurnsBackslashesIntoSlashes) {
  EXPECT_EQ(NativeName("Node\\sphere.inc"), "Node/sphere.inc");
  EXPECT_EQ(NativeName("a/b\\\\c"), "a/b//c");
  EXPECT_EQ(NativeName(""), "");
}

TEST(PathsTest, DataDirFollowsTheEnvironmentOrTheExecutable) {
  {
    ScopedEnv env("QUORBEL_DATA_DIR", "/some/where/");
    EXPECT_EQ(DataDir(), "/some/where");
  }
  {
    ScopedEnv env("QUORBEL_DATA_DIR", "");
    EXPECT_EQ(DataDir(), "");
  }
  ScopedEnv env("QUORBEL_DATA_DIR", std::nullopt);
  EXPECT_TRUE(DataDir().ends_with("/bin/../share/quorbel")) << DataDir();
}

TEST(PathsTest, FindIncludeLooksInTheWorkingDirectoryThenTheDataFolder) {
  ScopedTempDir dir;
  WriteFile("data/Node/sphere.inc", "data");
  WriteFile("data/Inc/hud.inc", "data");
  WriteFile("Inc/hud.inc", "local");
  std::filesystem::create_directories("Node/box.inc");  // a directory does not count
  ScopedEnv env("QUORBEL_DATA_DIR", (dir.path() / "data").string());
  const std::string data = (dir.path() / "data").string();
  const struct {
    const char* name;
    std::string found;
  } cases[] = {
      {"Inc\\hud.inc", "Inc\\hud.inc"},
      {"Node\\sphere.inc", data + "/Node/sphere.inc"},
      {"Node\\box.inc", ""},
      {"Node\\none.inc", ""},
      {"/absolute/Node/sphere.inc", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindInclude(c.name), c.found) << c.name;

  ScopedEnv off("QUORBEL_DATA_DIR", "");
  EXPECT_EQ(FindInclude("Node\\sphere.inc"), "");
  EXPECT_EQ(FindInclude("Inc/hud.inc"), "Inc/hud.inc");
}

TEST(PathsTest, LinkTargetFollowsLinksByTheirText) {
  ScopedTempDir dir;
  ASSERT_EQ(std::system("mkdir -p d/e && touch d/e/f && ln -s e/f d/l && ln -s d/l l && "
                        "ln -s nothing/x dangling && ln -s /proc/self/fd/1 out && ln -s loop loop"),
            0);
  const struct {
    const char* name;
    std::string target;
  } cases[] = {
      {"d/e/f", "d/e/f"},         {"l", "d/e/f"},
      {"d/l", "d/e/f"},           {"dangling", "nothing/x"},
      {"out", "/proc/self/fd/1"}, {"/dev/stdout", "/dev/stdout"},
      {"missing", "missing"},     {"loop", "loop"},
  };
  for (const auto& c : cases) EXPECT_EQ(LinkTarget(c.name), c.target) << c.name;
}

TEST(PathsTest, SameFileCountsADanglingLinkAsItsTarget) {
  ScopedTempDir dir;
  ASSERT_EQ(std::system("ln -s w.wrl debug.txt && ln -s other.txt o.wrl && touch file"), 0);
  EXPECT_TRUE(SameFile("debug.txt", "w.wrl"));
  EXPECT_TRUE(SameFile("w.wrl", "./debug.txt"));
  EXPECT_FALSE(SameFile("o.wrl", "w.wrl"));
  EXPECT_FALSE(SameFile("file", "w.wrl"));
  EXPECT_TRUE(InSystemFolder("/dev/stdout"));
  EXPECT_TRUE(InSystemFolder("/proc/self/fd/1"));
  EXPECT_FALSE(InSystemFolder("file"));
  EXPECT_FALSE(InSystemFolder("/devices"));
}

}  // namespace
}  // namespace quorbel
