#include "scan/dirwalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "testing/expect_throw.h"

namespace quorbel {
namespace {

using testing_support::ExpectThrowText;

namespace fs = std::filesystem;

// The tree as one line: a directory as name[children], a file as name:size.
std::string Dump(const DirTree& tree, DirTree::Index i = DirTree::kRoot) {
  std::string text(tree.Name(i));
  if (!tree.IsDirectory(i)) return text + ":" + std::to_string(tree.Size(i));
  // A directory also shows its total, as in "sub=13[deeper=11[x:11] y:2]". The total is a sum only
  // once SumTotals has run, as it has in every WalkResult.
  text += "=" + std::to_string(tree.Size(i)) + "[";
  for (std::uint32_t k = 0; k < tree.ChildCount(i); ++k) {
    if (k > 0) text += " ";
    text += Dump(tree, tree.FirstChild(i) + k);
  }
  return text + "]";
}

class DirWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X's in place, so the pattern has to be a string
    // that can be changed.
    std::string pattern = (fs::temp_directory_path() / "dirwalk_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    // The root is a fixed name inside the unique folder, so that expected texts can begin with
    // "top".
    root_ = pattern + "/top";
    fs::create_directory(root_);
  }
  void TearDown() override {
    // Permissions come back first: without them remove_all could not read a locked directory to
    // empty it, and the folder would stay behind.
    for (const std::string& dir : locked_) ::chmod(dir.c_str(), 0755);
    fs::remove_all(fs::path(root_).parent_path());
  }

  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  void File(const std::string& relative, std::size_t size) {
    std::string bytes(size, 'x');
    int fd = ::open(At(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed ASSERT ends only this helper; the test that called it runs on and is marked as
    // failed.
    ASSERT_GE(fd, 0) << relative;
    ASSERT_EQ(::write(fd, bytes.data(), size), static_cast<ssize_t>(size));
    ::close(fd);
  }
  void Dir(const std::string& relative) { fs::create_directories(At(relative)); }

  // Makes `relative` fail to open: through permissions when they count, else through the seam.
  void Lock(const std::string& relative, WalkOptions& options) {
    if (::geteuid() != 0) {
      ::chmod(At(relative).c_str(), 0);
      locked_.push_back(At(relative));
      return;
    }
    const std::string name = fs::path(relative).filename().string();
    // EACCES is what the permissions would have given, so a test expects the same message on both
    // ways. The name is captured by value because the hook outlives this call.
    options.simulate_open_error = [name](std::string_view n) { return n == name ? EACCES : 0; };
  }

  WalkResult Walk(const WalkOptions& options) { return WalkDirectory(root_, options); }

  std::string root_;
  std::vector<std::string> locked_;
};

TEST_F(DirWalkTest, ReadsNamesSizesAndKindsInByteOrder) {
  File("b file", 3);
  File("a-dash", 5);
  File("\xc3\xa9t\xc3\xa9", 7);  // UTF-8 bytes sort after ASCII
  File("B", 1);
  Dir("empty");
  Dir("sub/deeper");
  File("sub/deeper/x", 11);
  File("sub/y", 2);
  WalkResult result = Walk({});
  EXPECT_EQ(Dump(result.tree),
            "top=29[B:1 a-dash:5 b file:3 empty=0[] sub=13[deeper=11[x:11] y:2] "
            "\xc3\xa9t\xc3\xa9:7]");
  // The root, four files beside it in the tree's first level, the directories empty, sub and
  // deeper, and the files x and y.
  EXPECT_EQ(result.tree.EntryCount(), 10u);
  EXPECT_EQ(result.left_out, 0u);
}

TEST_F(DirWalkTest, LinksAreNotFollowedAndHardLinksCountOnce) {
  Dir("loop");
  fs::create_directory_symlink("..", At("loop/up"));  // a cycle if it were followed
  File("data", 100);
  fs::create_symlink("data", At("link"));
  fs::create_hard_link(At("data"), At("z-second"));
  fs::create_hard_link(At("data"), At("loop/third"));
  WalkResult result = Walk({});
  // The first link in walk order (a directory's files before its subdirectories) counts.
  EXPECT_EQ(Dump(result.tree), "top=100[data:100 link:0 loop=0[third:0 up:0] z-second:0]");
  EXPECT_EQ(result.counted_elsewhere, (std::vector<std::string>{"z-second", "loop/third"}));
}

TEST_F(DirWalkTest, ApparentSizeAndDiskUsage) {
  File("small", 10);
  int fd = ::open(At("sparse").c_str(), O_WRONLY | O_CREAT, 0644);
  // Extending the file writes no data: its length becomes 1048576 while the file system need not
  // allocate blocks for it, which sets the two size modes apart.
  ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
  ::close(fd);
  struct stat small, sparse;
  ASSERT_EQ(::stat(At("small").c_str(), &small), 0);
  ASSERT_EQ(::stat(At("sparse").c_str(), &sparse), 0);

  EXPECT_EQ(Dump(Walk({}).tree), "top=1048586[small:10 sparse:1048576]");
  WalkOptions usage;
  usage.size_mode = SizeMode::kDiskUsage;
  // st_blocks counts units of 512 bytes whatever the block size of the file system. The expected
  // values come from stat because allocation differs between file systems.
  const std::int64_t small_usage = small.st_blocks * 512, sparse_usage = sparse.st_blocks * 512;
  EXPECT_EQ(Dump(Walk(usage).tree), "top=" + std::to_string(small_usage + sparse_usage) +
                                        "[small:" + std::to_string(small_usage) +
                                        " sparse:" + std::to_string(sparse_usage) + "]");
}

// Big directories are stat'ed on several threads; the tree must not depend on how many.
TEST_F(DirWalkTest, ThreadsGiveTheSameTree) {
  constexpr int kFiles = 1000;
  std::int64_t total = 0;
  Dir("big");
  for (int i = 0; i < kFiles; ++i) {
    File("big/f" + std::to_string(i), i % 37);
    total += i % 37;
  }
  fs::create_hard_link(At("big/f36"), At("big/z-link"));
  fs::create_hard_link(At("big/f36"), At("a-link"));
  WalkOptions one;
  one.threads = 1;
  const std::string expected = Dump(Walk(one).tree);
  // The root's own files come first in the walk: its link counts, the two in big do not.
  const std::string start = "top=" + std::to_string(total) +
                            "[a-link:36 big=" + std::to_string(total - 36) + "[f0:0 f1:1 ";
  // Sizes run from 0 to 36 and sum to 666 in each of 27 rounds, and the last file, f999, is empty:
  // top=17982. f36 passes its 36 bytes to a-link, which leaves big=17946.
  EXPECT_EQ(expected.substr(0, start.size()), start);
  EXPECT_NE(expected.find(" f36:0 "), std::string::npos);
  // z-link sorts last in big, and big last in the root, hence the two closing brackets.
  EXPECT_NE(expected.find(" z-link:0]]"), std::string::npos);
  for (unsigned threads : {2u, 4u}) {
    WalkOptions many;
    many.threads = threads;
    EXPECT_EQ(Dump(Walk(many).tree), expected) << threads;
  }
}

// Directories are read ahead of the walk on other threads; the walk takes what they read in
// its own order. The tree, the reports, the links counted elsewhere are the one-thread walk's,
// whatever the threads and their timing: a tree of every kind of entry, walked again and
// again.
TEST_F(DirWalkTest, DirectoriesReadAheadGiveTheOneThreadWalk) {
  int serial = 0;
  // Three levels of folders of uneven size, files of many sizes, names of any bytes.
  for (int a = 0; a < 12; ++a) {
    const std::string top = "a" + std::to_string(a) + (a % 4 == 0 ? "\x01\xff\xe9" : "");
    Dir(top);
    for (int b = 0; b < a % 5 + 1; ++b) {
      const std::string mid = top + "/b" + std::to_string(b);
      Dir(mid);
      for (int c = 0; c < (a * 7 + b) % 4; ++c) Dir(mid + "/c" + std::to_string(c));
      for (int f = 0; f < (a * 13 + b * 5) % 40; ++f) {
        File(mid + "/f" + std::to_string(f) + (f % 9 == 0 ? ".o" : ""), ++serial % 97);
      }
    }
  }
  File("a1/b0/shared", 1000);
  fs::create_hard_link(At("a1/b0/shared"), At("a3/b1/also"));  // counted once, in walk order
  fs::create_hard_link(At("a1/b0/shared"), At("a0\x01\xff\xe9/b0/first"));
  fs::create_symlink("../a2", At("a1/b0/link"));
  fs::create_directory_symlink("..", At("a2/b1/up"));
  ASSERT_EQ(::mkfifo(At("a5/b0/pipe").c_str(), 0644), 0);
  File("a6/b0/CACHEDIR.TAG", 0);
  {
    const int fd = ::open(At("a7/b0/CACHEDIR.TAG").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_GT(::write(fd, kCacheDirSignature.data(), kCacheDirSignature.size()), 0);
    ::close(fd);
  }
  WalkOptions options;
  options.excludes = {"*.o", "a4/b2"};
  options.exclude_caches = true;
  Dir("a8/b0/locked");
  File("a8/b0/locked/inside", 5);
  Lock("a8/b0/locked", options);
  std::vector<std::string> errors;
  options.on_error = [&errors](const std::string& path, int error) {
    errors.push_back(path + ": " + std::to_string(error));
  };
  const auto walked = [&](unsigned threads) {
    errors.clear();
    options.threads = threads;
    const WalkResult r = Walk(options);
    std::string text = Dump(r.tree) + " left out " + std::to_string(r.left_out);
    for (const std::string& e : errors) text += "\n" + e;
    for (const std::string& c : r.counted_elsewhere) text += "\nlinked " + c;
    return text;
  };
  const std::string one = walked(1);
  EXPECT_NE(one.find("also:0"), std::string::npos) << one;
  EXPECT_NE(one.find("first:1000"), std::string::npos) << one;
  EXPECT_NE(one.find("left out 1"), std::string::npos) << one;
  for (int round = 0; round < 5; ++round) {
    for (const unsigned threads : {2u, 4u, 8u, 64u}) {
      ASSERT_EQ(walked(threads), one) << threads << " threads, round " << round;
    }
  }
}

TEST_F(DirWalkTest, ExcludesMatchNamesAtEveryLevel) {
  File("keep.txt", 1);
  File("drop.o", 2);
  Dir("build");
  File("build/x", 4);
  Dir("src");
  File("src/a.o", 8);
  File("src/a.c", 16);
  WalkOptions options;
  // Neither pattern holds a "/", so both go by name: "*.o" takes drop.o and src/a.o, and "build"
  // takes the directory with x in it. What remains is 1 + 16 = 17.
  options.excludes = {"*.o", "build"};
  WalkResult result = Walk(options);
  EXPECT_EQ(Dump(result.tree), "top=17[keep.txt:1 src=16[a.c:16]]");
  EXPECT_EQ(result.left_out, 0u);
}

TEST_F(DirWalkTest, UnreadableDirectoryIsReportedAndLeftOut) {
  File("a", 1);
  // It stands between its siblings, so leaving it out closes a gap: c must still hold d, and e
  // must still follow c.
  Dir("b-locked");
  File("b-locked/hidden", 50);
  Dir("c");
  File("c/d", 2);
  File("e", 4);
  WalkOptions options;
  Lock("b-locked", options);
  std::vector<std::string> errors;
  options.on_error = [&errors](const std::string& path, int error) {
    errors.push_back(path + ": " + std::strerror(error));
  };
  WalkResult result = Walk(options);
  EXPECT_EQ(Dump(result.tree), "top=7[a:1 c=2[d:2] e:4]");
  EXPECT_EQ(result.tree.EntryCount(), 5u);
  // The locked directory counts once; the file hidden in it is never seen, so it adds neither an
  // entry nor its 50 bytes.
  EXPECT_EQ(result.left_out, 1u);
  EXPECT_EQ(errors, std::vector<std::string>{root_ + "/b-locked: Permission denied"});
}

TEST_F(DirWalkTest, RootThatCannotBeReadThrows) {
  struct Case {
    const char* name;
    std::string path;
    std::string message;
  } cases[] = {
      {"missing", At("nothing"), At("nothing") + ": No such file or directory"},
      {"file", At("plain"), At("plain") + ": Not a directory"},
  };
  // The cases above hold only paths, so the file can be made this late, but it must exist before
  // the walk for the error to be "Not a directory".
  File("plain", 1);
  for (const Case& c : cases) {
    ExpectThrowText<PlatformError>([&] { WalkDirectory(c.path, {}); }, c.message, c.name);
  }
}

// Deeper than the walker keeps directories open, with subdirectories left to visit at every
// level on the way back up: the walk must find each level again and hold few descriptors.
TEST_F(DirWalkTest, DeepTreeHoldsFewDescriptors) {
  constexpr int kDepth = 150;
  std::string path;
  for (int level = 0; level < kDepth; ++level) {
    // path grows as d, d/d, d/d/d, so path + "_side" names a sibling of the innermost d.
    path += (level ? "/" : "") + std::string("d");
    Dir(path);
    Dir(path + "_side");
    File(path + "_side/f", 1);
  }
  auto open_fds = [] {
    int count = 0;
    // The iterator's own descriptor is counted too, in `before` as in later calls, so it drops out
    // of the differences.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) count += entry.exists();
    return count;
  };
  const int before = open_fds();
  int most = 0;
  WalkOptions options;
  options.simulate_open_error = [&](std::string_view) {
    most = std::max(most, open_fds() - before);
    return 0;
  };
  WalkResult result = Walk(options);
  // Each of the 150 levels adds d, d_side and f: 451 entries with the root.
  EXPECT_EQ(result.tree.EntryCount(), 1u + 3 * kDepth);
  EXPECT_EQ(result.tree.Size(DirTree::kRoot), kDepth);
  // Far below the depth of 150, so a walk that kept every level open would fail here.
  EXPECT_LE(most, 60);
  EXPECT_EQ(open_fds(), before);
  // Every level holds d and d_side, and d_side holds f; the last d is empty.
  DirTree::Index dir = DirTree::kRoot;
  for (int level = 0; level < kDepth; ++level) {
    ASSERT_EQ(result.tree.ChildCount(dir), 2u) << level;
    // "d" sorts before "d_side", so the side directory is the second child.
    EXPECT_EQ(Dump(result.tree, result.tree.FirstChild(dir) + 1), "d_side=1[f:1]") << level;
    dir = result.tree.FirstChild(dir);
  }
  EXPECT_EQ(Dump(result.tree, dir), "d=0[]");
}

// A directory moved away while the walk is below it: climbing back through ".." would land in
// the wrong place, so the walk finds its way again from the root.
TEST_F(DirWalkTest, DirectoryMovedDuringTheWalk) {
  constexpr int kDepth = 60;
  std::string path;
  for (int level = 1; level <= kDepth; ++level) {
    path += (level > 1 ? "/" : "") + std::string("d");
    Dir(path);
    // d_side sorts after d, so it is still unread when the walk comes back up from the bottom.
    if (level == 5) {
      Dir(path + "/d_side");
      File(path + "/d_side/f", 7);
    }
  }
  Dir(path + "/bottom");
  WalkOptions options;
  options.simulate_open_error = [this](std::string_view name) {
    // This runs with the walk 60 levels down. The d of level 6 becomes top/moved, so its ".." now
    // leads to top instead of level 5, where d_side waits.
    if (name == "bottom") fs::rename(At("d/d/d/d/d/d"), At("moved"));
    return 0;
  };
  WalkResult result = Walk(options);
  // The root, 60 times d, then d_side, f and bottom: 64. "moved" does not appear, and the total of
  // 7 shows that d_side was found again.
  EXPECT_EQ(result.tree.EntryCount(), 1u + kDepth + 3);
  EXPECT_EQ(result.tree.Size(DirTree::kRoot), 7);
  EXPECT_EQ(result.left_out, 0u);
}

TEST_F(DirWalkTest, StopEndsTheWalkWithWhatWasRead) {
  Dir("a/deep");
  File("a/deep/x", 4);
  File("b", 2);
  std::atomic<bool> stop{true};
  WalkOptions options;
  options.stop = &stop;
  // Stopped before its first directory below the root: the root's own entries, the
  // directories among them empty.
  WalkResult stopped = Walk(options);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(Dump(stopped.tree), "top=2[a=0[] b:2]");
  EXPECT_EQ(stopped.unread, (std::vector<std::string>{"a"}));
  stop = false;
  WalkResult whole = Walk(options);
  EXPECT_FALSE(whole.stopped);
  EXPECT_EQ(Dump(whole.tree), "top=6[a=4[deep=4[x:4]] b:2]");
  EXPECT_TRUE(whole.unread.empty());

  // Stopped from within, while a/wide is read (its progress tells of it): the directories
  // still ahead are named below the root; a/deep, read before it, and a/wide are not.
  Dir("a/wide");
  for (int f = 0; f < 5000; ++f) File("a/wide/f" + std::to_string(f), 0);
  Dir("a/wide/sub");
  Dir("z");
  options.on_progress = [&stop](std::uint64_t, const std::string&) { stop = true; };
  WalkResult within = Walk(options);
  ASSERT_TRUE(within.stopped);
  std::sort(within.unread.begin(), within.unread.end());
  EXPECT_EQ(within.unread, (std::vector<std::string>{"a/wide/sub", "z"}));
}

TEST(RootNameTest, LastComponentOfThePath) {
  const std::string cwd_name = std::filesystem::current_path().filename().string();
  struct Case {
    std::string path, name;
  } cases[] = {
      {"/a/b", "b"}, {"/a/b/", "b"},  {"b//", "b"},     {"/", "/"},
      {"//", "/"},   {".", cwd_name}, {"./", cwd_name},
  };
  for (const Case& c : cases) EXPECT_EQ(RootName(c.path), c.name) << c.path;
}

TEST(DirTreeTest, RemovedChildLeavesSiblingsInOrder) {
  DirTree tree;
  tree.AddRoot("r");
  tree.AddChild(DirTree::kRoot, "a", false, 1);
  const DirTree::Index b = tree.AddChild(DirTree::kRoot, "b", true, 0);
  tree.AddChild(DirTree::kRoot, "c", false, 4);
  tree.AddChild(DirTree::kRoot, "d", true, 0);
  // The indices were a 1, b 2, c 3, d 4; now c is 2 and d is 3. d gets its child only afterwards,
  // since a child that moves down must have none yet.
  tree.RemoveChild(DirTree::kRoot, b);
  tree.AddChild(DirTree::kRoot + 3, "e", false, 8);  // d, moved down into b's place
  tree.SumTotals();
  EXPECT_EQ(Dump(tree), "r=13[a:1 c:4 d=8[e:8]]");
  EXPECT_EQ(tree.EntryCount(), 5u);
}

}  // namespace
}  // namespace quorbel
