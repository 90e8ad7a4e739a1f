#include "scan/dirwalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <functional>
#include <unordered_map>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "core/sizes.h"
#include "platform/big_block.h"
#include "platform/cpus.h"
#include "platform/platform_error.h"
#include "platform/read_some.h"

namespace quorbel {

void DirTree::Reserve(std::size_t entries) { ReserveHuge(entries_, entries); }

DirTree::NameAt DirTree::Store(std::string_view name) {
  // Real names are at most 255 bytes; only a hand-built tree could exceed the field.
  name = name.substr(0, std::numeric_limits<std::uint16_t>::max());
  const NameAt at{names_.size(), static_cast<std::uint16_t>(name.size())};
  names_.append(name);
  names_.push_back('\0');
  return at;
}

void DirTree::FailTooMany(const char* what) {
  throw PlatformError(PlatformError::Kind::kMemory, {}, what);
}

DirTree::Index DirTree::AddRoot(std::string_view name) { return AddRoot(Store(name)); }

DirTree::Index DirTree::AddRoot(NameAt name) { return Append(name, kDirectoryEntry, 0); }

DirTree::Index DirTree::AddChild(Index dir, std::string_view name, bool is_directory,
                                 std::int64_t size) {
  return AddChild(dir, Store(name), is_directory, size);
}

void DirTree::RemoveChild(Index dir, Index child) {
  Entry& d = entries_[dir];
  const Index end = d.first_child + d.child_count;
  std::move(entries_.begin() + child + 1, entries_.begin() + end, entries_.begin() + child);
  Entry& unused = entries_[end - 1];
  unused.name.set_tag(kUnusedEntry);
  unused.child_count = 0;
  --d.child_count;
  --live_count_;
}

void DirTree::SumTotals() {
  // Children stand after their parents, so one backward pass sees every child's total first.
  for (std::size_t i = entries_.size(); i-- > 0;) {
    Entry& e = entries_[i];
    if (e.name.tag() != kDirectoryEntry) continue;
    std::int64_t total = 0;
    for (Index c = e.first_child; c < e.first_child + e.child_count; ++c) {
      const std::int64_t size = entries_[c].size;
      total = SaturatingAdd(total, size);
    }
    e.size = total;
  }
}

std::string RootName(const std::string& path) {
  std::string_view p = path;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  if (p == "/") return "/";
  std::string_view name = p.substr(p.rfind('/') + 1);  // npos + 1 == 0
  if (name.empty() || name == "." || name == "..") {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (real != nullptr && std::string_view(real.get()) != path) return RootName(real.get());
  }
  return std::string(name);
}

namespace {

constexpr std::size_t kDirentBufferSize = 64 * 1024;
// Directories deeper than this above the current one are closed and found again through ".."
// when the walk climbs back: a deep tree must not exhaust the process's descriptors.
constexpr std::size_t kMaxHeldDirectories = 48;
constexpr std::uint64_t kProgressInterval = 4096;
// Entries of one directory are stat'ed on several threads when there are at least this many,
// handed out in blocks of kStatBlock: the kernel's lookups of names in one directory scale.
constexpr std::size_t kParallelStatMinimum = 256;
constexpr std::size_t kStatBlock = 64;
constexpr unsigned kMaxAutomaticThreads = 4;
// Threads reading directories ahead of the walk, at most, and the entries they may hold read
// before the walk takes them.
constexpr unsigned kMostAheadThreads = 8;
constexpr std::size_t kMostAheadEntries = std::size_t{1} << 18;

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

struct FileIdHash {
  std::size_t operator()(const FileId& id) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.ino) * 0x9E3779B97F4A7C15ULL ^
                                      static_cast<std::uint64_t>(id.dev));
  }
};

FileId IdOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// Whether the directory `dir_fd` holds a CACHEDIR.TAG that begins with the signature.
bool IsCacheDirectory(int dir_fd) {
  const int fd = ::openat(dir_fd, "CACHEDIR.TAG", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  char head[kCacheDirSignature.size()];
  std::size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = ReadSome(fd, head + got, sizeof head - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return std::string_view(head, got) == kCacheDirSignature;
}

// The real paths of the pseudo file systems below the real path of `root`, relative to it.
std::vector<std::string> PseudoFileSystemsBelow(const std::string& root) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(root.c_str(), nullptr), &std::free);
  if (real == nullptr) return {};
  std::string prefix(real.get());
  if (prefix.back() != '/') prefix += '/';
  std::vector<std::string> below;
  for (const std::string_view path : kPseudoFileSystemPaths) {
    if (path.starts_with(prefix)) below.emplace_back(path.substr(prefix.size()));
  }
  return below;
}

// An entry as read from its directory, before it joins the tree in name order.
struct Pending {
  std::uint32_t name_offset;  // into Walker::pending_names_
  std::uint16_t name_length;
  bool is_directory;
  bool multi_linked;
  int error;  // errno of a failed stat, else 0
  std::int64_t size;
  FileId id;  // only for multi_linked files
};

// A directory needs no stat: it has no size of its own, and entering it shows what it is.
void StatEntry(int dir_fd, const char* name, SizeMode mode, Pending& p) {
  if (p.is_directory) return;
  struct stat st;
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    p.error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    p.is_directory = true;
  } else if (S_ISREG(st.st_mode)) {
    p.size = mode == SizeMode::kApparent ? static_cast<std::int64_t>(st.st_size)
                                         : static_cast<std::int64_t>(st.st_blocks) * 512;
    if (st.st_nlink > 1) {
      p.multi_linked = true;
      p.id = IdOf(st);
    }
  }
}

// Lists the entries of the directory `fd` but "." and "..", with `buffer` of kDirentBufferSize
// bytes, into `pending` and `names`, those whose name `excluded(name, length)` leaves out left
// out. Returns 0, or the errno value of a failure of the listing.
template <typename Excluded>
int ListEntries(int fd, char* buffer, std::vector<Pending>& pending, std::string& names,
                Excluded excluded) {
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, kDirentBufferSize);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t offset = 0; offset < n;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buffer + offset);
      offset += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      const std::size_t length = std::strlen(name);
      if (excluded(name, length)) continue;
      pending.push_back({static_cast<std::uint32_t>(names.size()),
                         static_cast<std::uint16_t>(length), d->d_type == DT_DIR, false, 0, 0,
                         {}});
      names.append(name, length + 1);
    }
  }
}

// The path below the root of the directory `name` in the one at `below` (a path below the root
// with "/" at its end, or empty for the root), as the read-ahead asks for directories.
std::string SubdirectoryBelow(const std::string& below, std::string_view name) {
  return std::string(below).append(name).append(1, '/');
}

// Puts `pending` in the order of their names' bytes, as the tree holds a directory's entries.
void SortByName(std::vector<Pending>& pending, const std::string& names) {
  const char* bytes = names.data();
  std::sort(pending.begin(), pending.end(), [bytes](const Pending& a, const Pending& b) {
    return std::string_view(bytes + a.name_offset, a.name_length) <
           std::string_view(bytes + b.name_offset, b.name_length);
  });
}

// Threads that join the caller in running one job at a time. The job is told whether it runs
// on the caller's thread, and runs on every thread until it returns.
class Helpers {
 public:
  using Job = std::function<void(bool on_caller)>;

  // Starts as many of `count` threads as the system gives: the walk is the same with fewer,
  // down to none (the caller's thread alone).
  explicit Helpers(unsigned count) {
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;
  ~Helpers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Run(const Job& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      ++round_;
      busy_ = threads_.size();
    }
    wake_.notify_all();
    job(true);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
  }

 private:
  void Serve() {
    std::uint64_t served = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || round_ != served; });
      if (stopping_) return;
      served = round_;
      const Job* job = job_;
      lock.unlock();
      (*job)(false);
      lock.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const Job* job_ = nullptr;
  std::uint64_t round_ = 0;
  std::size_t busy_ = 0;
  bool stopping_ = false;
};

// The cores are those the process may use. On 2 of them a folder of 1,000 entries was stat'ed
// fastest by the walk and 3 helpers (0.19 s for 200 such folders, against 0.27 s alone): the
// kernel's lookups overlap more than two at a time.
unsigned ThreadCount(unsigned asked) {
  if (asked != 0) return asked;
  const unsigned cores = UsableCpus();
  if (cores < 2) return 1;
  if (cores == 2) return kMaxAutomaticThreads;
  return std::clamp(cores - 1, 1u, kMaxAutomaticThreads);
}

// How many threads read directories ahead of the walk: one for each core the process may use
// but the walk's own, up to kMostAheadThreads; none when one thread is asked for, nor below
// 3 cores, where handing each directory over cost more than reading it on /usr.
unsigned AheadThreadCount(unsigned asked) {
  if (asked != 0) return asked - 1;
  const unsigned cores = UsableCpus();
  if (cores < 3) return 0;
  return std::min(cores - 1, kMostAheadThreads);
}

// A directory read ahead: what the walk's own reading would have gathered, and which directory
// it was.
struct ReadDirectory {
  FileId id;
  int error = 0;  // of its reading: the walk then reads it itself, and meets the error there
  std::vector<Pending> pending;
  std::string names;
};

// Directories read ahead of the walk, on threads of their own. The walk still enters every
// directory itself, in its own order, and checks it as it always does; where it finds the
// directory read already (the same one: a directory renamed meanwhile is read again), it takes
// the entries and their sizes from here instead of reading them. So the tree is the walk's by
// construction, whatever the threads and their timing. Each directory is asked for by its path
// below the root, in the order the walk will enter them, the latest asked first (a walk goes
// depth first); at most kMostAheadEntries wait read at once.
class DirectoriesAhead {
 public:
  using Filter = std::function<bool(const char* name, std::size_t length, const std::string& below)>;

  // Under `options.one_file_system` a directory on another device than `root_dev` is not
  // read, nor under `options.exclude_caches` a cache directory: the walk does not enter them,
  // and nothing below them is read ahead.
  DirectoriesAhead(int root_fd, dev_t root_dev, unsigned threads, const WalkOptions& options,
                   Filter filter)
      : root_fd_(::fcntl(root_fd, F_DUPFD_CLOEXEC, 0)),
        root_dev_(root_dev),
        one_file_system_(options.one_file_system),
        exclude_caches_(options.exclude_caches),
        mode_(options.size_mode),
        filter_(std::move(filter)),
        stop_(options.stop) {
    if (root_fd_ < 0) return;
    for (unsigned t = 0; t < threads; ++t) {
      try {
        threads_.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        break;  // fewer threads read ahead, or none: the walk reads the rest itself
      }
    }
  }
  DirectoriesAhead(const DirectoriesAhead&) = delete;
  DirectoriesAhead& operator=(const DirectoriesAhead&) = delete;
  ~DirectoriesAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    if (root_fd_ >= 0) ::close(root_fd_);
  }

  bool Working() const { return !threads_.empty(); }

  // Asks for the directories at `below` (each with "/" at its end), the first to be entered
  // first.
  void Ask(std::vector<std::string> below) {
    if (below.empty()) return;
    {
      std::lock_guard lock(mutex_);
      for (auto it = below.rbegin(); it != below.rend(); ++it) {
        if (slots_.try_emplace(*it).second) asked_.push_back(std::move(*it));
      }
    }
    for (std::size_t k = 0; k < below.size() && k < threads_.size(); ++k) wake_.notify_one();
  }

  // Forgets the directory at `below`, which the walk does not enter after all (a mount point,
  // a cache, one it cannot open): what was or is being read of it is dropped.
  void Drop(const std::string& below) {
    std::lock_guard lock(mutex_);
    auto it = slots_.find(below);
    if (it == slots_.end()) return;
    if (it->second.state == State::kReading) {
      it->second.dropped = true;
      return;
    }
    if (it->second.state == State::kRead) waiting_entries_ -= it->second.read.pending.size();
    slots_.erase(it);
    wake_.notify_all();
  }

  // What was read of the directory at `below`: waits while it is being read; none when it was
  // not (yet) begun, which it then never is.
  std::optional<ReadDirectory> Take(const std::string& below) {
    std::unique_lock lock(mutex_);
    auto it = slots_.find(below);
    if (it == slots_.end()) return std::nullopt;
    if (it->second.state == State::kAsked) {
      slots_.erase(it);  // the thread that comes to it finds it gone
      return std::nullopt;
    }
    // The element stays put while the map grows; an iterator would not.
    Slot& slot = it->second;
    done_.wait(lock, [&] { return slot.state == State::kRead; });
    std::optional<ReadDirectory> read = std::move(slot.read);
    const bool full = waiting_entries_ >= kMostAheadEntries;
    waiting_entries_ -= read->pending.size();
    slots_.erase(below);
    lock.unlock();
    // Only threads held back by the room wait for it; waking others would cost the walk a
    // system call a directory.
    if (full) wake_.notify_all();
    return read;
  }

 private:
  enum class State { kAsked, kReading, kRead };
  struct Slot {
    State state = State::kAsked;
    bool dropped = false;  // while being read
    ReadDirectory read;
  };

  void Serve() {
    const std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kDirentBufferSize);
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] {
        return stopping_ || Stopped() || (!asked_.empty() && waiting_entries_ < kMostAheadEntries);
      });
      if (stopping_ || Stopped()) return;
      std::string below = std::move(asked_.back());
      asked_.pop_back();
      auto it = slots_.find(below);
      if (it == slots_.end() || it->second.state != State::kAsked) continue;  // taken back
      it->second.state = State::kReading;
      lock.unlock();
      ReadDirectory read = Read(below, buffer.get());
      // Whoever reads a directory asks for its subdirectories: the threads run ahead of the
      // walk down the tree, as deep as the room for what they read allows. Their paths are
      // made before the lock is taken, last in name order first (what was read comes sorted),
      // so that they come off the stack in the order the walk enters them.
      std::vector<std::string> children;
      for (auto p = read.pending.rbegin(); p != read.pending.rend(); ++p) {
        if (!p->is_directory || p->error != 0) continue;
        children.push_back(SubdirectoryBelow(
            below, std::string_view(read.names.data() + p->name_offset, p->name_length)));
      }
      lock.lock();
      // Being read, the slot was neither taken nor dropped, and stays where it is in the map
      // while others come and go.
      const auto at = slots_.find(below);
      if (at->second.dropped) {
        slots_.erase(at);
        continue;
      }
      // Asked before the directory shows as read, so that the walk, which then takes it, never
      // asks again.
      const std::size_t before = asked_.size();
      for (std::string& child : children) {
        if (slots_.try_emplace(child).second) asked_.push_back(std::move(child));
      }
      Slot& slot = at->second;
      waiting_entries_ += read.pending.size();
      slot.read = std::move(read);
      slot.state = State::kRead;
      done_.notify_one();
      // This thread takes one of them itself; as many others as there are more are woken.
      for (std::size_t more = asked_.size() - before; more > 1; --more) wake_.notify_one();
    }
  }

  bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  // Reads the directory at `below` as the walk reads one.
  ReadDirectory Read(const std::string& below, char* buffer) {
    ReadDirectory read;
    const std::string path = below.substr(0, below.size() - 1);
    const int fd = ::openat(root_fd_, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      read.error = errno;
      if (fd >= 0) ::close(fd);
      return read;
    }
    read.id = IdOf(st);
    if ((one_file_system_ && st.st_dev != root_dev_) || (exclude_caches_ && IsCacheDirectory(fd))) {
      read.error = EXDEV;  // not entered by the walk; what lies below is no concern of it
      ::close(fd);
      return read;
    }
    read.error = ListEntries(fd, buffer, read.pending, read.names,
                             [&](const char* name, std::size_t length) {
                               return filter_(name, length, below);
                             });
    // A big directory is given up half read when the walk ends: its end must not wait for it.
    constexpr std::size_t kStopCheck = 256;
    for (std::size_t k = 0; read.error == 0 && k < read.pending.size(); ++k) {
      if (k % kStopCheck == kStopCheck - 1 && (stopping_ || Stopped())) read.error = EINTR;
      StatEntry(fd, read.names.data() + read.pending[k].name_offset, mode_, read.pending[k]);
    }
    ::close(fd);
    // Sorted here, off the walk's thread.
    if (read.error == 0) SortByName(read.pending, read.names);
    return read;
  }

  const int root_fd_;
  const dev_t root_dev_;
  const bool one_file_system_;
  const bool exclude_caches_;
  const SizeMode mode_;
  const Filter filter_;
  const std::atomic<bool>* stop_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;  // something asked, room made, or stopping
  std::condition_variable done_;  // a directory read
  std::unordered_map<std::string, Slot> slots_;
  std::vector<std::string> asked_;  // the latest asked at the back
  std::size_t waiting_entries_ = 0;  // of directories read and not yet taken
  // Set under mutex_, and read without it by a thread deep in a big directory.
  std::atomic<bool> stopping_{false};
};

class Walker {
 public:
  Walker(const std::string& path, const WalkOptions& options)
      : path_(path), options_(options), buffer_(std::make_unique<char[]>(kDirentBufferSize)) {
    for (const std::string& pattern : options.excludes) {
      if (pattern.find('/') == std::string::npos) {
        name_patterns_.push_back(pattern);
      } else {
        // Paths below the root have no leading "/": one given anchors nothing more.
        const std::size_t start = pattern.find_first_not_of('/');
        path_patterns_.push_back(start == std::string::npos ? "" : pattern.substr(start));
      }
    }
    if (!options.pseudo_file_systems) skipped_paths_ = PseudoFileSystemsBelow(path);
    if (const unsigned threads = ThreadCount(options.threads); threads > 1) {
      helpers_ = std::make_unique<Helpers>(threads - 1);
    }
    ahead_threads_ = AheadThreadCount(options.threads);
  }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;
  ~Walker() {
    for (const Frame& f : stack_) {
      if (f.fd >= 0) ::close(f.fd);
    }
  }

  WalkResult Run();

 private:
  // One directory on the way from the root to the one being read. Its children are in the tree
  // already; `next` is the position among them of the next one to look at.
  struct Frame {
    DirTree::Index dir;
    std::uint32_t next;
    int fd;  // -1 once closed to bound the descriptors held
    FileId id;
  };

  void Enter(DirTree::Index child);
  void Leave();
  // The directories a stop leaves unread, as WalkResult::unread has them.
  std::vector<std::string> Unread() const;
  // Reads the directory of the top frame into the tree, or takes it from ahead_. Returns 0, or
  // the errno value of a failure that left the tree as it was.
  int ReadTopDirectory();
  // Lists and stats the top frame's entries into pending_ (those that `filtering` leaves);
  // `below` is its path below the root. Returns 0 or the errno value of a failure.
  int ReadTopEntries(bool filtering, const std::string& below);
  // Whether the entry `name` of the top directory, whose path below the root `below` is (with
  // "/" at its end, or empty for the root), is left out.
  bool Excluded(const char* name, std::size_t length, const std::string& below) const;
  void StatPending(int dir_fd);
  void CountSeen(std::uint64_t entries);
  void CloseOldestHeld();
  void RestoreTopFd(int child_fd);
  int ReopenTopFromRoot();
  void LeaveOut(DirTree::Index child, int errno_value);
  void Report(const std::string& path, int errno_value);
  std::string TopPath(std::string_view name = {}) const;
  // The path below the root of the top frame's directory, with "/" at its end; "" for the root.
  std::string TopPathBelowRoot() const;

  const std::string& path_;
  const WalkOptions& options_;
  std::vector<std::string> name_patterns_;  // excludes matched against names
  std::vector<std::string> path_patterns_;  // excludes matched against paths below the root
  std::vector<std::string> skipped_paths_;  // pseudo file systems, as paths below the root
  DirTree tree_;
  std::vector<Frame> stack_;
  std::size_t held_from_ = 0;  // frames from here to the top hold an open descriptor
  dev_t root_dev_ = 0;
  std::unordered_set<FileId, FileIdHash> counted_links_;
  std::vector<std::string> counted_elsewhere_;       // later names of files counted already
  std::unordered_set<FileId, FileIdHash> on_stack_;  // the frames' directories
  std::unique_ptr<char[]> buffer_;
  std::vector<Pending> pending_;
  std::string pending_names_;
  std::uint64_t seen_ = 0;
  std::uint64_t next_progress_ = kProgressInterval;
  std::uint64_t left_out_ = 0;
  std::unique_ptr<Helpers> helpers_;  // none when the walk runs on one thread
  unsigned ahead_threads_ = 0;
  std::unique_ptr<DirectoriesAhead> ahead_;  // none when the walk runs on one thread
};

WalkResult Walker::Run() {
  int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw PlatformError::FromErrno(path_, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throw PlatformError::FromErrno(path_, error);
  }
  root_dev_ = st.st_dev;
  if (ahead_threads_ > 0) {
    ahead_ = std::make_unique<DirectoriesAhead>(
        fd, root_dev_, ahead_threads_, options_,
        [this](const char* name, std::size_t length, const std::string& below) {
          return Excluded(name, length, below);
        });
    if (!ahead_->Working()) ahead_.reset();
  }
  stack_.push_back({tree_.AddRoot(RootName(path_)), 0, fd, IdOf(st)});
  on_stack_.insert(IdOf(st));
  if (const int error = ReadTopDirectory(); error != 0)
    throw PlatformError::FromErrno(path_, error);
  bool stopped = false;
  while (!stack_.empty()) {
    if (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed)) {
      stopped = true;
      break;
    }
    Frame& top = stack_.back();
    const DirTree::Index first = tree_.FirstChild(top.dir);
    const std::uint32_t count = tree_.ChildCount(top.dir);
    while (top.next < count && !tree_.IsDirectory(first + top.next)) ++top.next;
    if (top.next == count) {
      Leave();
    } else {
      Enter(first + top.next++);
    }
  }
  std::vector<std::string> unread;
  if (stopped) unread = Unread();
  tree_.SumTotals();
  return {std::move(tree_), left_out_, stopped, std::move(unread), std::move(counted_elsewhere_)};
}

std::vector<std::string> Walker::Unread() const {
  // Each open directory's entries from its next one on are still to be entered; the one being
  // entered below it is the next frame.
  std::vector<std::string> unread;
  std::string prefix;
  for (std::size_t f = 0; f < stack_.size(); ++f) {
    if (f > 0) prefix.append(tree_.Name(stack_[f].dir)).push_back('/');
    const DirTree::Index first = tree_.FirstChild(stack_[f].dir);
    const std::uint32_t count = tree_.ChildCount(stack_[f].dir);
    for (std::uint32_t c = stack_[f].next; c < count; ++c) {
      if (tree_.IsDirectory(first + c))
        unread.push_back(prefix + std::string(tree_.Name(first + c)));
    }
  }
  return unread;
}

void Walker::Enter(DirTree::Index child) {
  const int parent_fd = stack_.back().fd;
  const char* name = tree_.CName(child);
  // Every way out but reading it leaves what was read ahead of it unused.
  struct DropUnread {
    DirectoriesAhead* ahead;
    std::string below;
    bool read = false;
    ~DropUnread() {
      if (!read && ahead != nullptr) ahead->Drop(below);
    }
  } drop{ahead_.get(),
         ahead_ != nullptr ? SubdirectoryBelow(TopPathBelowRoot(), name) : std::string()};
  int error = options_.simulate_open_error ? options_.simulate_open_error(name) : 0;
  if (error == 0 && options_.one_file_system) {
    struct stat st;
    if (::fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
      error = errno;
    } else if (st.st_dev != root_dev_) {
      return;  // a mount point: shown, not entered
    }
  }
  int fd = -1;
  struct stat st;
  if (error == 0) {
    fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0) error = errno;
  }
  if (error != 0) {
    if (fd >= 0) ::close(fd);
    LeaveOut(child, error);
    return;
  }
  if (options_.exclude_caches && IsCacheDirectory(fd)) {
    ::close(fd);  // shown, not entered
    return;
  }
  const FileId id = IdOf(st);
  if (!on_stack_.insert(id).second) {
    ::close(fd);  // its own ancestor, through a bind mount: shown once is enough
    return;
  }
  stack_.push_back({child, 0, fd, id});
  drop.read = true;  // taken, or read again, by the walk
  if (const int read_error = ReadTopDirectory(); read_error != 0) {
    // The parent still holds its descriptor: only frames above a successful read are closed.
    ::close(fd);
    stack_.pop_back();
    on_stack_.erase(id);
    LeaveOut(child, read_error);
    return;
  }
  if (stack_.size() - held_from_ > kMaxHeldDirectories) CloseOldestHeld();
}

void Walker::Leave() {
  const Frame done = stack_.back();
  stack_.pop_back();
  on_stack_.erase(done.id);
  if (!stack_.empty() && held_from_ >= stack_.size()) {
    RestoreTopFd(done.fd);
    held_from_ = stack_.size() - 1;
  }
  ::close(done.fd);
}

int Walker::ReadTopDirectory() {
  const Frame& top = stack_.back();
  pending_.clear();
  pending_names_.clear();
  const bool by_path = !path_patterns_.empty() || !skipped_paths_.empty();
  const bool filtering = by_path || !name_patterns_.empty();
  const std::string below = by_path || ahead_ != nullptr ? TopPathBelowRoot() : std::string();
  std::optional<ReadDirectory> read;
  if (ahead_ != nullptr && stack_.size() > 1) read = ahead_->Take(below);
  // Read ahead, its subdirectories are asked for already; read here, they are asked for below.
  const bool taken = read && read->error == 0 && read->id == top.id;
  const bool ask = ahead_ != nullptr && !taken;
  if (taken) {
    pending_ = std::move(read->pending);
    pending_names_ = std::move(read->names);
    CountSeen(pending_.size());
  } else {
    const int error = ReadTopEntries(filtering, below);
    if (error != 0) return error;
  }
  if (!taken) SortByName(pending_, pending_names_);  // read ahead, it comes sorted
  const char* names = pending_names_.data();
  // Links are counted, and failures reported, in name order rather than the order of the
  // disk, so that every scan of the same tree gives the same sizes and messages.
  std::vector<std::string> subdirectories;
  for (const Pending& p : pending_) {
    if (p.error != 0) {
      Report(TopPath(std::string_view(names + p.name_offset, p.name_length)), p.error);
      continue;
    }
    const bool counted = p.multi_linked && !counted_links_.insert(p.id).second;
    const std::string_view name(names + p.name_offset, p.name_length);
    tree_.AddChild(top.dir, name, p.is_directory, counted ? 0 : p.size);
    if (counted) counted_elsewhere_.push_back(TopPathBelowRoot().append(name));
    if (ask && p.is_directory) {
      subdirectories.push_back(SubdirectoryBelow(below, name));
    }
  }
  if (ask) ahead_->Ask(std::move(subdirectories));
  return 0;
}

int Walker::ReadTopEntries(bool filtering, const std::string& below) {
  const Frame& top = stack_.back();
  const int error = ListEntries(top.fd, buffer_.get(), pending_, pending_names_,
                                [&](const char* name, std::size_t length) {
                                  return filtering && Excluded(name, length, below);
                                });
  if (error != 0) return error;
  StatPending(top.fd);
  return 0;
}

void Walker::StatPending(int dir_fd) {
  const std::size_t count = pending_.size();
  const char* names = pending_names_.data();
  const SizeMode mode = options_.size_mode;
  if (helpers_ == nullptr || count < kParallelStatMinimum) {
    for (std::size_t i = 0; i < count; ++i) {
      StatEntry(dir_fd, names + pending_[i].name_offset, mode, pending_[i]);
      CountSeen(1);
    }
    return;
  }
  std::atomic<std::size_t> next{0};
  const Helpers::Job job = [&](bool on_caller) {
    for (;;) {
      const std::size_t begin = next.fetch_add(kStatBlock);
      if (begin >= count) return;
      const std::size_t end = std::min(count, begin + kStatBlock);
      for (std::size_t i = begin; i < end; ++i) {
        StatEntry(dir_fd, names + pending_[i].name_offset, mode, pending_[i]);
      }
      // Only the caller's thread tells of progress, which makes it count in blocks it ran.
      if (on_caller) CountSeen(end - begin);
    }
  };
  const std::uint64_t seen_before = seen_;
  helpers_->Run(job);
  CountSeen(seen_before + count - seen_);
}

void Walker::CountSeen(std::uint64_t entries) {
  seen_ += entries;
  if (seen_ < next_progress_) return;
  next_progress_ = seen_ - seen_ % kProgressInterval + kProgressInterval;
  if (options_.on_progress) options_.on_progress(seen_, TopPath());
}

bool Walker::Excluded(const char* name, std::size_t length, const std::string& below) const {
  for (const std::string& pattern : name_patterns_) {
    if (::fnmatch(pattern.c_str(), name, 0) == 0) return true;
  }
  if (path_patterns_.empty() && skipped_paths_.empty()) return false;
  std::string path = below;
  path.append(name, length);
  for (const std::string& pattern : path_patterns_) {
    if (::fnmatch(pattern.c_str(), path.c_str(), 0) == 0) return true;
  }
  return std::find(skipped_paths_.begin(), skipped_paths_.end(), path) != skipped_paths_.end();
}

void Walker::CloseOldestHeld() {
  Frame& f = stack_[held_from_++];
  ::close(f.fd);
  f.fd = -1;
}

void Walker::RestoreTopFd(int child_fd) {
  Frame& top = stack_.back();
  int fd = ::openat(child_fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && IdOf(st) == top.id) {
      top.fd = fd;
      return;
    }
    ::close(fd);  // moved or renamed meanwhile: go the long way
  }
  top.fd = ReopenTopFromRoot();
  if (top.fd >= 0) return;
  // The rest of this directory cannot be reached: its unread subdirectories are left out.
  const int error = errno;
  const DirTree::Index first = tree_.FirstChild(top.dir);
  while (top.next < tree_.ChildCount(top.dir)) {
    const DirTree::Index child = first + top.next++;
    if (tree_.IsDirectory(child)) LeaveOut(child, error);
  }
}

int Walker::ReopenTopFromRoot() {
  int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t i = 1; fd >= 0 && i < stack_.size(); ++i) {
    const int next =
        ::openat(fd, tree_.CName(stack_[i].dir), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(fd);
    fd = next;
    errno = error;
  }
  return fd;
}

void Walker::LeaveOut(DirTree::Index child, int errno_value) {
  Frame& parent = stack_.back();
  Report(TopPath(tree_.Name(child)), errno_value);
  tree_.RemoveChild(parent.dir, child);
  --parent.next;  // the next sibling has moved into the place of `child`
}

void Walker::Report(const std::string& path, int errno_value) {
  ++left_out_;
  if (options_.on_error) options_.on_error(path, errno_value);
}

std::string Walker::TopPathBelowRoot() const {
  std::string path;
  for (std::size_t i = 1; i < stack_.size(); ++i) {
    path += tree_.Name(stack_[i].dir);
    path += '/';
  }
  return path;
}

// The path of the top frame's directory, or of `name` in it.
std::string Walker::TopPath(std::string_view name) const {
  std::string path = path_;
  auto append = [&path](std::string_view component) {
    if (path.empty() || path.back() != '/') path += '/';
    path += component;
  };
  for (std::size_t i = 1; i < stack_.size(); ++i) append(tree_.Name(stack_[i].dir));
  if (!name.empty()) append(name);
  return path;
}

}  // namespace

WalkResult WalkDirectory(const std::string& path, const WalkOptions& options) {
  return Walker(path, options).Run();
}

}  // namespace quorbel
