#include "scan/import.h"

#include <fcntl.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/Konstant.h"
#include "platform/platform_error.h"

namespace quorbel {

namespace {

namespace dom = simdjson::dom;

constexpr std::uint32_t kNoParent = UINT32_MAX;

// One entry in the export's order. The export gives a directory's subtrees one after the
// other, while the tree wants each directory's children side by side: the tree is built from
// these once all are read.
struct Entry {
  std::string_view name;  // in the parser's string buffer, which lives as long as the parser
  std::int64_t size;
  std::uint32_t parent;
  bool directory;
};

struct FileId {
  std::uint64_t dev;
  std::uint64_t ino;
  bool operator==(const FileId&) const = default;
};

struct FileIdHash {
  std::size_t operator()(const FileId& id) const {
    return std::hash<std::uint64_t>()(id.ino * 0x9E3779B97F4A7C15ULL ^ id.dev);
  }
};

// The last component of the path that the export's root was scanned as: "/" for the root of
// the file system.
std::string_view RootNameOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return path;
  return path.substr(path.rfind('/') + 1);  // npos + 1 == 0
}

std::int64_t SizeOf(std::uint64_t bytes) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, kMaxSize));
}

class ExportReader {
 public:
  ExportReader(const char* json, std::size_t length, SizeMode size_mode, const std::string& file)
      : json_(json), length_(length), size_mode_(size_mode), file_(file) {}

  WalkResult Read() {
    // Deeper than any tree whose paths the kernel takes (PATH_MAX is 4096 bytes); the parser
    // keeps a few bytes per level allowed, so not much deeper.
    Check(parser_.allocate(length_, kMaxNesting));
    dom::element document;
    Check(parser_.parse(json_, length_, false).get(document));
    dom::array top;
    if (document.get_array().get(top) != simdjson::SUCCESS) {
      Fail("not an ncdu or gdu export (ncdu -o, gdu -o): it is no JSON array");
    }
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    if (top.size() < 1 || top.at(0).get_uint64().get(major) != simdjson::SUCCESS) {
      Fail("not an ncdu or gdu export (ncdu -o, gdu -o): it begins with no format version");
    }
    if (top.size() < 2 || top.at(1).get_uint64().get(minor) != simdjson::SUCCESS) minor = 0;
    if (major != 1) {
      Fail("an export of format " + std::to_string(major) + "." + std::to_string(minor) +
           ", which this version cannot read: it reads format 1 (ncdu 1.x, gdu)");
    }
    if (top.size() < 4) Fail("an export without a tree");
    ReadTree(top.at(3).value_unsafe());
    return {BuildTree(), 0, false};
  }

 private:
  static constexpr std::size_t kMaxNesting = std::size_t{1} << 16;

  // An open directory: the children of entries_[index] that are still to be read.
  struct Open {
    dom::array::iterator next;
    dom::array::iterator end;
    std::uint32_t index;
    std::uint64_t dev;
  };

  // Reads the directory `root` and all it holds; the stack of open directories keeps deep
  // trees off the call stack.
  void ReadTree(dom::element root) {
    OpenDirectory(root, kNoParent, 0);
    while (!open_.empty()) {
      Open& top = open_.back();
      if (top.next == top.end) {
        open_.pop_back();
        continue;
      }
      const dom::element element = *top.next;
      ++top.next;
      if (element.is_array()) {
        OpenDirectory(element, top.index, top.dev);  // `top` is stale from here on
      } else {
        std::uint64_t dev = top.dev;
        ReadEntry(element, top.index, false, dev);
      }
    }
  }

  void OpenDirectory(dom::element element, std::uint32_t parent, std::uint64_t dev) {
    dom::array array;
    if (element.get_array().get(array) != simdjson::SUCCESS) {
      Fail("its tree is no JSON array");
    }
    auto next = array.begin();
    if (next == array.end()) Fail("a directory without its own entry" + In(parent));
    const std::uint32_t index = ReadEntry(*next, parent, true, dev);
    ++next;
    open_.push_back({next, array.end(), index, dev});
  }

  // Reads one entry's object into entries_ and returns its index. `dev`, the device of the
  // directory that holds it, becomes its own when it names one.
  std::uint32_t ReadEntry(dom::element element, std::uint32_t parent, bool directory,
                          std::uint64_t& dev) {
    dom::object object;
    if (element.get_object().get(object) != simdjson::SUCCESS) {
      Fail(std::string(directory ? "a directory that does not begin with its own entry"
                                 : "an entry that is neither an object nor an array") +
           In(parent));
    }
    std::string_view name;
    bool named = false;
    std::uint64_t asize = 0;
    std::uint64_t dsize = 0;
    std::uint64_t ino = 0;
    bool hard_linked = false;
    for (const dom::key_value_pair field : object) {
      simdjson::error_code error = simdjson::SUCCESS;
      if (field.key == "name") {
        error = field.value.get_string().get(name);
        named = true;
      } else if (field.key == "asize") {
        error = field.value.get_uint64().get(asize);
      } else if (field.key == "dsize") {
        error = field.value.get_uint64().get(dsize);
      } else if (field.key == "ino") {
        error = field.value.get_uint64().get(ino);
      } else if (field.key == "dev") {
        error = field.value.get_uint64().get(dev);
      } else if (field.key == "hlnkc") {
        error = field.value.get_bool().get(hard_linked);
      }
      if (error != simdjson::SUCCESS) {
        Fail("\"" + std::string(field.key) + "\" is no " +
             (field.key == "name"    ? "text"
              : field.key == "hlnkc" ? "true or false"
                                     : "whole number from 0 up") +
             In(parent));
      }
    }
    if (!named) Fail("an entry without a name" + In(parent));
    if (name.empty() || name.size() > UINT16_MAX || name.find('\0') != std::string_view::npos) {
      Fail("an entry whose name no file system gives" + In(parent));
    }
    if (entries_.size() >= UINT32_MAX) {
      throw PlatformError(PlatformError::Kind::kMemory, file_, "Too many directory entries");
    }
    std::int64_t size = 0;
    // As a walk counts: a directory has no size of its own, a file with several links once.
    if (!directory && (!hard_linked || counted_links_.insert({dev, ino}).second)) {
      size = SizeOf(size_mode_ == SizeMode::kApparent ? asize : dsize);
    }
    entries_.push_back({name, size, parent, directory});
    return static_cast<std::uint32_t>(entries_.size() - 1);
  }

  // The tree from entries_: each directory's children side by side in the order of their
  // names, as a walk gives them, directories after the directories above them.
  DirTree BuildTree() {
    const std::size_t n = entries_.size();
    std::vector<std::uint32_t> first(n + 1, 0);  // children of i: kids[first[i], first[i + 1])
    for (std::size_t i = 1; i < n; ++i) ++first[entries_[i].parent + 1];
    for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
    std::vector<std::uint32_t> kids(n > 0 ? n - 1 : 0);
    std::vector<std::uint32_t> filled(first.begin(), first.end() - 1);
    for (std::uint32_t i = 1; i < n; ++i) kids[filled[entries_[i].parent]++] = i;

    DirTree tree;
    tree.AddRoot(RootNameOf(entries_[0].name));
    std::vector<std::uint32_t> entry_of{0};  // by index in the tree
    entry_of.reserve(n);
    for (std::size_t t = 0; t < entry_of.size(); ++t) {
      const std::uint32_t e = entry_of[t];
      if (!entries_[e].directory) continue;
      const auto begin = kids.begin() + first[e];
      const auto end = kids.begin() + first[e + 1];
      std::stable_sort(begin, end, [this](std::uint32_t a, std::uint32_t b) {
        return entries_[a].name < entries_[b].name;
      });
      for (auto k = begin; k != end; ++k) {
        const Entry& child = entries_[*k];
        tree.AddChild(static_cast<DirTree::Index>(t), child.name, child.directory, child.size);
        entry_of.push_back(*k);
      }
    }
    tree.SumTotals();
    return tree;
  }

  // " in the directory PATH" (as exported below its root) for the entries of `parent`.
  std::string In(std::uint32_t parent) const {
    if (parent == kNoParent) return {};
    std::string path;
    for (std::uint32_t e = parent; e != kNoParent; e = entries_[e].parent) {
      path.insert(0, e == 0 ? std::string(entries_[e].name) : "/" + std::string(entries_[e].name));
    }
    return " in the directory " + path;
  }

  void Check(simdjson::error_code error) {
    if (error == simdjson::SUCCESS) return;
    if (error == simdjson::MEMALLOC) {
      throw PlatformError(PlatformError::Kind::kMemory, file_, "Out of memory");
    }
    Fail(std::string("malformed JSON (") + simdjson::error_message(error) + ")");
  }

  [[noreturn]] void Fail(const std::string& what) {
    throw PlatformError(PlatformError::Kind::kInputOutput, file_, "cannot be imported: " + what);
  }

  const char* json_;  // followed by simdjson::SIMDJSON_PADDING bytes that may be read
  std::size_t length_;
  SizeMode size_mode_;
  const std::string& file_;
  dom::parser parser_;
  std::vector<Open> open_;
  std::vector<Entry> entries_;
  std::unordered_set<FileId, FileIdHash> counted_links_;
};

}  // namespace

WalkResult ImportExportText(std::string_view json, SizeMode size_mode, const std::string& file) {
  const simdjson::padded_string padded(json);
  return ExportReader(padded.data(), padded.size(), size_mode, file).Read();
}

WalkResult ImportExport(const std::string& file, SizeMode size_mode) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PlatformError::FromErrno(file, errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) throw PlatformError::FromErrno(file, errno);
  if (S_ISDIR(st.st_mode)) throw PlatformError::FromErrno(file, EISDIR);
  // Read straight into the parser's padded buffer: an export of millions of entries is big.
  // One byte more than the size, so that the read that finds the end needs no bigger buffer.
  std::size_t length = 0;
  simdjson::padded_string json(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 0);
  for (;;) {
    if (length == json.size()) {
      // Grown where the file is longer than its size said, or is no regular file.
      simdjson::padded_string bigger(std::max<std::size_t>(2 * length, 64 * 1024));
      std::copy_n(json.data(), length, bigger.data());
      json = std::move(bigger);
    }
    const ssize_t n = ::read(fd, json.data() + length, json.size() - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw PlatformError::FromErrno(file, errno);
    if (n == 0) break;
    length += static_cast<std::size_t>(n);
  }
  return ExportReader(json.data(), length, size_mode, file).Read();
}

}  // namespace quorbel
