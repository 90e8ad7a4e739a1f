#include "scan/import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/Konstant.h"
#include "platform/big_block.h"
#include "platform/platform_error.h"
#include "scan/json_reader.h"

namespace quorbel {

namespace {

constexpr std::uint32_t kNoParent = UINT32_MAX;

// One entry in the export's order. The export gives a directory's subtrees one after the
// other, while the tree wants each directory's children side by side: the tree is built from
// these once all are read.
// 24 bytes: a million of them are held at once beside the tree they become.
struct Entry {
  std::uint64_t name_offset;  // in ExportReader::names_, which becomes the tree's
  std::int64_t size;
  std::uint32_t parent;
  std::uint16_t name_length;
  bool directory;

  DirTree::NameAt name() const { return {name_offset, name_length}; }
};
static_assert(sizeof(Entry) <= 24);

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
  // `length`, the length of the export if known (else 0), only spares moving what is read.
  ExportReader(JsonSource source, std::size_t length, SizeMode size_mode, const std::string& file)
      : json_(std::move(source)), size_mode_(size_mode), file_(file) {
    // Its names take at most as many bytes as the export, and an entry at least
    // kLeastEntryBytes; room that is never written to takes no memory. Where the system will
    // not promise that much, they grow as they are read.
    try {
      ReserveHuge(names_, length + 1);
      ReserveHuge(entries_, std::min<std::size_t>(length / kLeastEntryBytes, UINT32_MAX));
    } catch (const std::bad_alloc&) {
    }
  }

  WalkResult Read() {
    try {
      ReadDocument();
    } catch (const JsonError& e) {
      Fail(std::string("malformed JSON (") + e.what() + ")");
    }
    return {BuildTree(), 0, false};
  }

 private:
  using Type = JsonReader::Type;

  static constexpr std::size_t kLeastEntryBytes = sizeof(R"(,{"name":"x"})") - 1;

  // An open directory: entries_[index], whose children are being read.
  struct Open {
    std::uint32_t index;
    std::uint64_t dev;
  };

  // [1, minor, {metadata}, tree, anything else]
  void ReadDocument() {
    if (json_.Peek() != Type::kArray) {
      Fail("not an ncdu or gdu export (ncdu -o, gdu -o): it is no JSON array");
    }
    json_.BeginArray();
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    bool more = json_.NextElement();
    if (!more || !ReadWhole(major)) {
      Fail("not an ncdu or gdu export (ncdu -o, gdu -o): it begins with no format version");
    }
    more = json_.NextElement();
    if (more && !ReadWhole(minor)) minor = 0;
    if (major != 1) {
      Fail("an export of format " + std::to_string(major) + "." + std::to_string(minor) +
           ", which this version cannot read: it reads format 1 (ncdu 1.x, gdu)");
    }
    if (more && json_.NextElement()) {
      json_.Skip();  // the metadata
      more = json_.NextElement();
    } else {
      more = false;
    }
    if (!more) Fail("an export without a tree");
    ReadTree();
    while (json_.NextElement()) json_.Skip();
    json_.ExpectEnd();
  }

  // The next value as a whole number from 0 up, or false (and it is skipped) if it is none.
  bool ReadWhole(std::uint64_t& value) {
    if (json_.Peek() != Type::kNumber) {
      json_.Skip();
      return false;
    }
    const JsonReader::Number number = json_.ReadNumber();
    if (number.whole) value = number.value;
    return number.whole;
  }

  // The directory that comes next, and all it holds; the stack of open directories keeps deep
  // trees off the call stack.
  void ReadTree() {
    if (json_.Peek() != Type::kArray) Fail("its tree is no JSON array");
    OpenDirectory(kNoParent, 0);
    while (!open_.empty()) {
      const Open top = open_.back();
      if (!json_.NextElement()) {
        open_.pop_back();
        continue;
      }
      const Type type = json_.Peek();
      if (type == Type::kArray) {
        OpenDirectory(top.index, top.dev);
      } else if (type == Type::kObject) {
        std::uint64_t dev = top.dev;
        ReadEntry(top.index, false, dev);
      } else {
        Fail("an entry that is neither an object nor an array" + In(top.index));
      }
    }
  }

  void OpenDirectory(std::uint32_t parent, std::uint64_t dev) {
    json_.BeginArray();
    if (!json_.NextElement()) Fail("a directory without its own entry" + In(parent));
    if (json_.Peek() != Type::kObject) {
      Fail("a directory that does not begin with its own entry" + In(parent));
    }
    const std::uint32_t index = ReadEntry(parent, true, dev);
    open_.push_back({index, dev});
  }

  // Reads one entry's object into entries_, its name into names_, and returns its index.
  // `dev`, the device of the directory that holds it, becomes its own when it names one.
  std::uint32_t ReadEntry(std::uint32_t parent, bool directory, std::uint64_t& dev) {
    json_.BeginObject();
    const std::size_t name_offset = names_.size();
    bool named = false;
    std::uint64_t asize = 0;
    std::uint64_t dsize = 0;
    std::uint64_t ino = 0;
    bool hard_linked = false;
    std::string_view key;  // valid until the value is read
    while (json_.NextField(key)) {
      // The field's name and what its value must be, for a refusal.
      const char* field = nullptr;
      const char* expected = "whole number from 0 up";
      bool read = true;
      if (key == "name") {
        field = "name";
        expected = "text";
        read = json_.Peek() == Type::kString;
        if (read) {
          names_.resize(name_offset);  // a name given twice: the last one holds
          json_.ReadString(names_);
          named = true;
        }
      } else if (key == "asize") {
        field = "asize";
        read = ReadWhole(asize);
      } else if (key == "dsize") {
        field = "dsize";
        read = ReadWhole(dsize);
      } else if (key == "ino") {
        field = "ino";
        read = ReadWhole(ino);
      } else if (key == "dev") {
        field = "dev";
        read = ReadWhole(dev);
      } else if (key == "hlnkc") {
        field = "hlnkc";
        expected = "true or false";
        read = json_.Peek() == Type::kBool;
        if (read) hard_linked = json_.ReadBool();
      } else {
        json_.Skip();
      }
      if (!read) Fail(std::string("\"") + field + "\" is no " + expected + In(parent));
    }
    if (!named) Fail("an entry without a name" + In(parent));
    const std::string_view name = std::string_view(names_).substr(name_offset);
    if (name.empty() || name.size() > UINT16_MAX || name.find('\0') != std::string_view::npos) {
      Fail("an entry whose name no file system gives" + In(parent));
    }
    names_.push_back('\0');
    if (entries_.size() >= UINT32_MAX) {
      throw PlatformError(PlatformError::Kind::kMemory, file_, "Too many directory entries");
    }
    std::int64_t size = 0;
    // As a walk counts: a directory has no size of its own, a file with several links once.
    if (!directory && (!hard_linked || counted_links_.insert({dev, ino}).second)) {
      size = SizeOf(size_mode_ == SizeMode::kApparent ? asize : dsize);
    }
    entries_.push_back(
        {name_offset, size, parent, static_cast<std::uint16_t>(name.size()), directory});
    return static_cast<std::uint32_t>(entries_.size() - 1);
  }

  std::string_view NameOf(std::uint32_t e) const {
    return std::string_view(names_).substr(entries_[e].name_offset, entries_[e].name_length);
  }

  // The tree from entries_: each directory's children side by side in the order of their
  // names, as a walk gives them, directories after the directories above them. The tree takes
  // names_ over as its own.
  DirTree BuildTree() {
    const std::size_t n = entries_.size();
    // A counting sort by parent: first[i] counts up to where the children of i end, then, as
    // they are placed from the last, down to where they begin.
    std::vector<std::uint32_t> first;  // children of i: kids[first[i], first[i + 1])
    ReserveHuge(first, n + 1);
    first.resize(n + 1, 0);
    for (std::size_t i = 1; i < n; ++i) ++first[entries_[i].parent];
    for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
    std::vector<std::uint32_t> kids;
    ReserveHuge(kids, n);
    kids.resize(n > 0 ? n - 1 : 0);
    for (std::size_t i = n; i-- > 1;)
      kids[--first[entries_[i].parent]] = static_cast<std::uint32_t>(i);
    for (std::size_t e = 0; e < n; ++e) {
      if (first[e + 1] - first[e] < 2) continue;
      // Ties (a name given twice, which no file system does) keep the export's order, so
      // the order is total and a plain sort, which allocates nothing, is as good as stable.
      std::sort(kids.begin() + first[e], kids.begin() + first[e + 1],
                [this](std::uint32_t a, std::uint32_t b) {
                  const std::string_view name_a = NameOf(a);
                  const std::string_view name_b = NameOf(b);
                  return name_a < name_b || (name_a == name_b && a < b);
                });
    }

    // The root is named by the last component of the path it was scanned as.
    const std::string root_name(RootNameOf(NameOf(0)));
    const DirTree::NameAt root{names_.size(), static_cast<std::uint16_t>(root_name.size())};
    names_ += root_name;
    names_.push_back('\0');
    DirTree tree(std::move(names_));
    tree.Reserve(n);
    tree.AddRoot(root);
    // The directories in the tree's order, each with its entry.
    std::vector<std::pair<DirTree::Index, std::uint32_t>> directories{{DirTree::kRoot, 0}};
    for (std::size_t d = 0; d < directories.size(); ++d) {
      const auto [dir, e] = directories[d];
      for (std::uint32_t k = first[e]; k < first[e + 1]; ++k) {
        const Entry& child = entries_[kids[k]];
        const DirTree::Index index = tree.AddChild(dir, child.name(), child.directory, child.size);
        if (child.directory) directories.emplace_back(index, kids[k]);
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
      path.insert(0, e == 0 ? std::string(NameOf(e)) : "/" + std::string(NameOf(e)));
    }
    return " in the directory " + path;
  }

  [[noreturn]] void Fail(const std::string& what) {
    throw PlatformError(PlatformError::Kind::kInputOutput, file_, "cannot be imported: " + what);
  }

  JsonReader json_;
  SizeMode size_mode_;
  const std::string& file_;
  std::vector<Open> open_;
  std::vector<Entry> entries_;
  std::string names_;  // of entries_, each followed by a 0 byte
  std::unordered_set<FileId, FileIdHash> counted_links_;
};

}  // namespace

WalkResult ImportExportText(std::string_view json, SizeMode size_mode, const std::string& file) {
  return ExportReader(JsonTextSource(json), json.size(), size_mode, file).Read();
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
  // Read a chunk at a time: an export of millions of entries is big, and what is kept of it
  // is much smaller.
  auto read_some = [fd, &file](char* buffer, std::size_t capacity) -> std::size_t {
    for (;;) {
      const ssize_t n = ::read(fd, buffer, capacity);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw PlatformError::FromErrno(file, errno);
    }
  };
  return ExportReader(read_some, S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0,
                      size_mode, file)
      .Read();
}

}  // namespace quorbel
