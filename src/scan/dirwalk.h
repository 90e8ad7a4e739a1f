// Reading a real directory tree into memory, the way `du` sees it: symbolic links are not
// followed, a file with several hard links counts once, and the walk can stay on one file
// system and leave names out by pattern. Entries that cannot be read are reported and left out;
// the walk goes on.
#ifndef QUORBEL_SCAN_DIRWALK_H_
#define QUORBEL_SCAN_DIRWALK_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

/// A directory tree held compactly: one small fixed-size record per entry and all names in one
/// buffer, so that millions of entries fit. The children of a directory are contiguous and
/// sorted by the bytes of their names; every child stands after its parent.
class DirTree {
 public:
  using Index = std::uint32_t;
  static constexpr Index kRoot = 0;

  DirTree() = default;
  /// A tree that takes the names of its entries from `names`, where each name is followed by
  /// a 0 byte: the entries added with a NameAt are named by their place in it, copying nothing.
  explicit DirTree(std::string names) : names_(std::move(names)) {}
  DirTree(DirTree&&) = default;
  DirTree& operator=(DirTree&&) = default;
  DirTree(const DirTree&) = delete;
  DirTree& operator=(const DirTree&) = delete;

  /// Entries in the tree, the root included.
  std::size_t EntryCount() const { return live_count_; }
  bool IsDirectory(Index i) const { return entries_[i].name.tag() == kDirectoryEntry; }
  std::string_view Name(Index i) const {
    return {names_.data() + entries_[i].name.offset(), entries_[i].name.length()};
  }
  /// The name as a C string, for calls that take one.
  const char* CName(Index i) const { return names_.data() + entries_[i].name.offset(); }
  /// A file's size; a directory's total once SumTotals has run (saturating at INT64_MAX).
  std::int64_t Size(Index i) const { return entries_[i].size; }
  Index FirstChild(Index dir) const { return entries_[dir].first_child; }
  std::uint32_t ChildCount(Index dir) const { return entries_[dir].child_count; }
  /// One past the highest index in use; indices of removed entries below it are unused.
  std::size_t IndexLimit() const { return entries_.size(); }
  /// Bytes held for entries and names, for measurements.
  std::size_t BytesReserved() const {
    return entries_.capacity() * sizeof(Entry) + names_.capacity();
  }

  // Building. The root comes first; then the children of any directory already in the tree,
  // all of one directory in a row with no other entry added between them.

  /// Room for `entries` entries in all, so that adding them moves none.
  void Reserve(std::size_t entries);
  Index AddRoot(std::string_view name);
  Index AddChild(Index dir, std::string_view name, bool is_directory, std::int64_t size);

  /// A name already in the tree's buffer, followed there by a 0 byte.
  struct NameAt {
    std::uint64_t offset;
    std::uint16_t length;
  };
  /// A NameAt whose offset is below kOffsetLimit and a tag of two bits, in one word: the
  /// entries of a tree, and of an import on its way to one, are held by the million.
  class PackedName {
   public:
    static constexpr std::uint64_t kOffsetLimit = std::uint64_t{1} << 46;

    PackedName(NameAt name, std::uint8_t tag)
        : word_(name.offset | std::uint64_t{name.length} << 46 | std::uint64_t{tag} << 62) {}
    std::uint64_t offset() const { return word_ & (kOffsetLimit - 1); }
    std::uint16_t length() const { return static_cast<std::uint16_t>(word_ >> 46); }
    NameAt name() const { return {offset(), length()}; }
    std::uint8_t tag() const { return static_cast<std::uint8_t>(word_ >> 62); }
    void set_tag(std::uint8_t tag) { word_ = (word_ << 2 >> 2) | std::uint64_t{tag} << 62; }

   private:
    std::uint64_t word_;
  };
  Index AddRoot(NameAt name);
  // Inline: an import adds a million in a row.
  Index AddChild(Index dir, NameAt name, bool is_directory, std::int64_t size) {
    if (entries_[dir].child_count == 0)
      entries_[dir].first_child = static_cast<Index>(entries_.size());
    const Index child =
        Append(name, is_directory ? kDirectoryEntry : kFileEntry, is_directory ? 0 : size);
    ++entries_[dir].child_count;
    return child;
  }
  /// Takes `child` out of `dir`; the later children of `dir` move down one place. Those later
  /// children must not have children of their own yet.
  void RemoveChild(Index dir, Index child);
  /// Sets every directory's size to the sum of its children's sizes.
  void SumTotals();

 private:
  static constexpr std::uint8_t kDirectoryEntry = 0;
  static constexpr std::uint8_t kFileEntry = 1;
  static constexpr std::uint8_t kUnusedEntry = 2;

  // 24 bytes: a scan or an import holds millions.
  struct Entry {
    Entry(std::int64_t bytes, NameAt at, std::uint8_t kind) : size(bytes), name(at, kind) {}

    std::int64_t size;
    PackedName name;  // tagged with the kind
    Index first_child = 0;
    std::uint32_t child_count = 0;
  };
  static_assert(sizeof(Entry) == 24);

  NameAt Store(std::string_view name);  // into names_
  Index Append(NameAt name, std::uint8_t kind, std::int64_t size) {
    if (entries_.size() >= kMostEntries) FailTooMany("Too many directory entries");
    if (name.offset >= PackedName::kOffsetLimit) FailTooMany("Too many bytes of names");
    entries_.emplace_back(size, name, kind);
    ++live_count_;
    return static_cast<Index>(entries_.size() - 1);
  }
  [[noreturn]] static void FailTooMany(const char* what);
  static constexpr std::size_t kMostEntries = UINT32_MAX;

  std::vector<Entry> entries_;
  std::string names_;
  std::size_t live_count_ = 0;
};

enum class SizeMode {
  kApparent,   // the length of a regular file
  kDiskUsage,  // the blocks allocated to it, times 512
};

/// What a cache directory's CACHEDIR.TAG begins with.
inline constexpr std::string_view kCacheDirSignature =
    "Signature: 8a477f597d28d172789f06886806bc55";

/// Where the kernel's file systems of processes, devices and run-time state are mounted: their
/// sizes are no disk's, and reading some of them never ends or blocks.
inline constexpr std::string_view kPseudoFileSystemPaths[] = {"/proc", "/sys", "/dev", "/run"};

struct WalkOptions {
  SizeMode size_mode = SizeMode::kApparent;
  /// Directories on another file system than the root's appear, but empty.
  bool one_file_system = false;
  /// fnmatch patterns; an entry that matches any of them is left out silently. A pattern
  /// without "/" is matched against the entry's name, one with "/" against its path below the
  /// root ("src/gen/x.o"; a leading "/" is dropped, and "*" matches "/" too).
  std::vector<std::string> excludes;
  /// Directories tagged as caches (a file CACHEDIR.TAG that begins with kCacheDirSignature)
  /// appear, but empty.
  bool exclude_caches = false;
  /// The kernel's pseudo file systems at kPseudoFileSystemPaths are left out silently unless
  /// the root is one of them or below one.
  bool pseudo_file_systems = false;
  /// Threads beside the walk's own: N - 1 read directories ahead of the walk, and N - 1 stat
  /// the entries of big directories it reads itself; 1 walks on one thread. 0 takes, by the
  /// processors the process may use: from 3 on, one per processor but one, up to 8 reading
  /// ahead and 4 stat'ing; on 2, none reading ahead and 3 stat'ing; on 1, none. The tree is
  /// the same whatever the count.
  unsigned threads = 0;
  /// Told of each entry that is left out because it cannot be read: its path (the root's path
  /// as given, then "/" and the names below it) and the errno value.
  std::function<void(const std::string& path, int errno_value)> on_error;
  /// Told the number of entries seen so far and the path of the directory being read, every
  /// few thousand entries, on the calling thread.
  std::function<void(std::uint64_t entries, const std::string& folder)> on_progress;
  /// When it turns true (from any thread, or from on_progress), the walk opens no further
  /// directory and returns what it has read: directories not yet read appear empty.
  const std::atomic<bool>* stop = nullptr;
  /// Test seam for failures that cannot be provoked (permissions mean nothing to root): given
  /// the name of a directory about to be opened below the root, a nonzero errno value makes
  /// that open fail with it.
  std::function<int(std::string_view name)> simulate_open_error;
};

struct WalkResult {
  DirTree tree;            // directory totals summed
  std::uint64_t left_out;  // entries reported through on_error
  bool stopped = false;    // `stop` ended the walk before every directory was read
  /// When stopped, the directories left unread (they appear empty), as paths below the root:
  /// their names from the root's entry down, joined by "/".
  std::vector<std::string> unread;
  /// The later names of files with several hard links, whose bytes count at the first name
  /// only (they appear as 0 bytes), as paths below the root in the same way.
  std::vector<std::string> counted_elsewhere;
};

/// Walks the directory `path` (a link given as `path` itself is followed) and returns its tree,
/// the root named by RootName(path). Non-directories other than regular files have size 0, and
/// so do later links of a file already counted. A directory met again below itself (a bind
/// mount) appears empty there. Throws PlatformError when `path` cannot be
/// opened as a directory, or memory runs out.
WalkResult WalkDirectory(const std::string& path, const WalkOptions& options);

/// The name of the directory `path`: its last component, or for ".", ".." and the like the
/// last component of the real path; "/" for the root of the file system.
std::string RootName(const std::string& path);

}  // namespace quorbel

#endif  // QUORBEL_SCAN_DIRWALK_H_
