#include "scan/import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/Konstant.h"
#include "platform/big_block.h"
#include "platform/platform_error.h"
#include "platform/read_ahead.h"
#include "scan/json_reader.h"

namespace quorbel {

namespace {

// One entry of the export. The export gives a directory's subtrees one after the other, while
// the tree wants each directory's children side by side: as a directory ends, its children
// are put in order side by side in ExportReader::groups_, and the tree is built from these
// once all are read.
// 16 bytes: a million of them are held at once beside the tree they become.
class Entry {
 public:
  // Its name is in ExportReader::names_, which becomes the tree's, tagged 1 for a directory.
  Entry(DirTree::NameAt name, bool directory, std::int64_t size)
      : name_(name, directory ? 1 : 0), value_(static_cast<std::uint64_t>(size)) {}

  DirTree::NameAt name() const { return name_.name(); }
  std::uint64_t name_offset() const { return name_.offset(); }
  std::uint16_t name_length() const { return name_.length(); }
  bool directory() const { return name_.tag() != 0; }

  std::int64_t size() const { return static_cast<std::int64_t>(value_); }  // a file's
  // A directory's children, once it has ended (it has no size of its own): groups_[first_kid(),
  // first_kid() + kid_count()).
  std::uint32_t first_kid() const { return static_cast<std::uint32_t>(value_ >> 32); }
  std::uint32_t kid_count() const { return static_cast<std::uint32_t>(value_); }
  void SetKids(std::uint32_t first, std::uint32_t count) {
    value_ = std::uint64_t{first} << 32 | count;
  }

 private:
  DirTree::PackedName name_;
  std::uint64_t value_;
};
static_assert(sizeof(Entry) == 16);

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

// The fields of an entry that the import uses.
enum class Field { kName, kAsize, kDsize, kIno, kDev, kHlnkc, kOther };

// Fields of an entry read at once: ncdu writes at most 14 (with -e, and marks of errors).
constexpr int kMostFlatFields = 16;

Field FieldOf(std::string_view key) {
  // Compared at their known lengths, which compilers turn into a load and a compare each.
  const auto is = [key]<std::size_t N>(const char(&word)[N]) {
    return std::memcmp(key.data(), word, N - 1) == 0;
  };
  switch (key.size()) {
    case 3:
      if (is("ino")) return Field::kIno;
      if (is("dev")) return Field::kDev;
      break;
    case 4:
      if (is("name")) return Field::kName;
      break;
    case 5:
      if (is("asize")) return Field::kAsize;
      if (is("dsize")) return Field::kDsize;
      if (is("hlnkc")) return Field::kHlnkc;
      break;
  }
  return Field::kOther;
}

// What a read of the export takes at once.
constexpr std::size_t kReadBlock = std::size_t{1} << 18;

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
      ReserveHuge(groups_, std::min<std::size_t>(length / kLeastEntryBytes, UINT32_MAX));
    } catch (const std::bad_alloc&) {
    }
  }

  WalkResult Read() {
    try {
      ReadDocument();
    } catch (const JsonError& e) {
      Fail(std::string("malformed JSON (") + e.what() + ")");
    }
    return {BuildTree(), 0, false, {}, {}};
  }

 private:
  using Type = JsonReader::Type;

  static constexpr std::size_t kLeastEntryBytes = sizeof(R"(,{"name":"x"})") - 1;

  // An open directory, whose children are being read: they stand in pending_ from
  // pending_from on, after its own entry (root_ for the root).
  struct Open {
    std::uint64_t dev;
    std::size_t pending_from;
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
    OpenDirectory(0);
    while (!open_.empty()) {
      const std::uint64_t dev = open_.back().dev;
      if (!json_.NextElement()) {
        EndDirectory();
        continue;
      }
      const Type type = json_.Peek();
      if (type == Type::kArray) {
        OpenDirectory(dev);
      } else if (type == Type::kObject) {
        std::uint64_t own_dev = dev;
        pending_.push_back(ReadEntry(false, own_dev));
      } else {
        Fail("an entry that is neither an object nor an array" + In());
      }
    }
  }

  void OpenDirectory(std::uint64_t dev) {
    json_.BeginArray();
    if (!json_.NextElement()) Fail("a directory without its own entry" + In());
    if (json_.Peek() != Type::kObject) {
      Fail("a directory that does not begin with its own entry" + In());
    }
    const Entry entry = ReadEntry(true, dev);
    if (open_.empty()) {
      root_ = entry;
    } else {
      pending_.push_back(entry);
    }
    open_.push_back({dev, pending_.size()});
  }

  // The entry of an open directory.
  Entry& EntryOf(const Open& dir) {
    return &dir == &open_.front() ? root_ : pending_[dir.pending_from - 1];
  }
  const Entry& EntryOf(const Open& dir) const {
    return &dir == &open_.front() ? root_ : pending_[dir.pending_from - 1];
  }

  // Puts the children of the directory open last, which has ended, in the order of their
  // names (as a walk gives them) into groups_, and closes it; the names are still at hand in
  // the cache.
  void EndDirectory() {
    const Open& dir = open_.back();
    const auto from = pending_.begin() + static_cast<std::ptrdiff_t>(dir.pending_from);
    const auto count = static_cast<std::uint32_t>(pending_.end() - from);
    EntryOf(dir).SetKids(static_cast<std::uint32_t>(groups_.size()), count);
    bool in_order = true;
    if (count >= 2) {
      keys_.clear();
      for (auto kid = from; kid != pending_.end(); ++kid) keys_.push_back(KeyOf(*kid));
      // Ties (a name given twice, which no file system does) keep the export's order, that of
      // the entries in pending_, so the order is total and a plain sort is as good as a
      // stable one.
      const auto before = [this](const SortKey& a, const SortKey& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.tail != b.tail) return a.tail < b.tail;
        const std::string_view name_a = NameOf(*a.entry);
        const std::string_view name_b = NameOf(*b.entry);
        return name_a < name_b || (name_a == name_b && a.entry < b.entry);
      };
      // Some tools write each directory in order already.
      in_order = std::is_sorted(keys_.begin(), keys_.end(), before);
      if (!in_order) {
        std::sort(keys_.begin(), keys_.end(), before);
        for (const SortKey& key : keys_) groups_.push_back(*key.entry);
      }
    }
    if (in_order) groups_.insert(groups_.end(), from, pending_.end());
    pending_.erase(from, pending_.end());
    open_.pop_back();
  }

  // What an entry's object says.
  struct Fields {
    bool named = false;  // its name then stands at the end of names_
    std::uint64_t asize = 0;
    std::uint64_t dsize = 0;
    std::uint64_t ino = 0;
    bool hard_linked = false;
  };

  // Reads one entry's object, its name into names_. `dev`, the device of the directory that
  // holds it, becomes its own when it names one.
  Entry ReadEntry(bool directory, std::uint64_t& dev) {
    const std::size_t name_offset = names_.size();
    Fields fields;
    const int flat_count = json_.ReadFlatObject(flat_, kMostFlatFields);
    if (flat_count >= 0) {
      for (int f = 0; f < flat_count; ++f) TakeFlatField(flat_[f], name_offset, fields, dev);
    } else {
      ReadFields(name_offset, fields, dev);
    }
    if (!fields.named) Fail("an entry without a name" + In());
    const std::string_view name = std::string_view(names_).substr(name_offset);
    // A name read at once holds no control byte; one read a field at a time may hold "\u0000".
    if (name.empty() || name.size() > UINT16_MAX ||
        (flat_count < 0 && name.find('\0') != std::string_view::npos)) {
      Fail("an entry whose name no file system gives" + In());
    }
    names_.push_back('\0');
    if (++entry_count_ > UINT32_MAX) {
      throw PlatformError(PlatformError::Kind::kMemory, file_, "Too many directory entries");
    }
    std::int64_t size = 0;
    // As a walk counts: a directory has no size of its own, a file with several links once.
    if (!directory && (!fields.hard_linked || counted_links_.insert({dev, fields.ino}).second)) {
      size = SizeOf(size_mode_ == SizeMode::kApparent ? fields.asize : fields.dsize);
    }
    if (name_offset >= DirTree::PackedName::kOffsetLimit) {
      throw PlatformError(PlatformError::Kind::kMemory, file_, "Too many bytes of names");
    }
    return Entry({name_offset, static_cast<std::uint16_t>(name.size())}, directory, size);
  }

  // The fields of the entry's object that comes next, read one at a time.
  void ReadFields(std::size_t name_offset, Fields& fields, std::uint64_t& dev) {
    json_.BeginObject();
    std::string_view key;  // valid until the value is read
    while (json_.NextField(key)) {
      const Field field = FieldOf(key);
      bool read = true;
      switch (field) {
        case Field::kName:
          read = json_.Peek() == Type::kString;
          if (read) {
            names_.resize(name_offset);  // a name given twice: the last one holds
            json_.ReadString(names_);
            fields.named = true;
          }
          break;
        case Field::kAsize:
          read = ReadWhole(fields.asize);
          break;
        case Field::kDsize:
          read = ReadWhole(fields.dsize);
          break;
        case Field::kIno:
          read = ReadWhole(fields.ino);
          break;
        case Field::kDev:
          read = ReadWhole(dev);
          break;
        case Field::kHlnkc:
          read = json_.Peek() == Type::kBool;
          if (read) fields.hard_linked = json_.ReadBool();
          break;
        case Field::kOther:
          json_.Skip();
          break;
      }
      if (!read) FailField(field);
    }
  }

  // Refuses the value of `field`, which is not of the kind it must be.
  [[noreturn]] void FailField(Field field) {
    static constexpr const char* kKeys[] = {"name", "asize", "dsize", "ino", "dev", "hlnkc"};
    const char* expected = field == Field::kName    ? "text"
                           : field == Field::kHlnkc ? "true or false"
                                                    : "whole number from 0 up";
    Fail(std::string("\"") + kKeys[static_cast<int>(field)] + "\" is no " + expected + In());
  }

  // A field of an entry read at once, as ReadFields takes it.
  void TakeFlatField(const JsonReader::FlatField& flat, std::size_t name_offset, Fields& fields,
                     std::uint64_t& dev) {
    const Field field = FieldOf(flat.key);
    if (field == Field::kOther) return;
    if (field == Field::kName) {
      if (flat.type != Type::kString) FailField(field);
      if (fields.named) names_.resize(name_offset);  // a name given twice: the last one holds
      names_.append(flat.text);
      fields.named = true;
      return;
    }
    if (field == Field::kHlnkc) {
      if (flat.type != Type::kBool) FailField(field);
      fields.hard_linked = flat.value != 0;
      return;
    }
    if (flat.type != Type::kNumber) FailField(field);
    switch (field) {
      case Field::kAsize:
        fields.asize = flat.value;
        break;
      case Field::kDsize:
        fields.dsize = flat.value;
        break;
      case Field::kIno:
        fields.ino = flat.value;
        break;
      default:
        dev = flat.value;
        break;
    }
  }

  // An entry's first 16 name bytes as two numbers that order as the names do (a name that
  // ends sooner padded with 0 bytes, which no name holds), so that most comparisons of two
  // names in a directory take no more than two compares.
  struct SortKey {
    std::uint64_t head;
    std::uint64_t tail;
    const Entry* entry;  // in pending_
  };
  SortKey KeyOf(const Entry& entry) const {
    const char* const name = names_.data() + entry.name_offset();
    const std::size_t length = entry.name_length();
    std::uint64_t head;
    std::uint64_t tail;
    if (entry.name_offset() + 16 <= names_.size()) {
      // Sixteen bytes at once, those past the name then cleared.
      std::memcpy(&head, name, 8);
      std::memcpy(&tail, name + 8, 8);
      if constexpr (std::endian::native == std::endian::little) {
        const auto keep = [](std::size_t bytes) {
          return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
        };
        head = __builtin_bswap64(head & keep(length));
        tail = __builtin_bswap64(tail & keep(length > 8 ? length - 8 : 0));
        return {head, tail, &entry};
      }
    }
    char bytes[16] = {};
    std::memcpy(bytes, name, std::min(length, sizeof bytes));
    std::memcpy(&head, bytes, 8);
    std::memcpy(&tail, bytes + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
      head = __builtin_bswap64(head);
      tail = __builtin_bswap64(tail);
    }
    return {head, tail, &entry};
  }

  std::string_view NameOf(const Entry& entry) const {
    return std::string_view(names_).substr(entry.name_offset(), entry.name_length());
  }

  // The tree from root_ and groups_, directories after the directories above them, each
  // group read in a row. The tree takes names_ over as its own.
  DirTree BuildTree() {
    // The root is named by the last component of the path it was scanned as.
    const std::string root_name(RootNameOf(NameOf(root_)));
    const DirTree::NameAt root{names_.size(), static_cast<std::uint16_t>(root_name.size())};
    names_ += root_name;
    names_.push_back('\0');
    DirTree tree(std::move(names_));
    tree.Reserve(groups_.size() + 1);
    tree.AddRoot(root);
    // The directories in the tree's order, each with its entry.
    std::vector<std::pair<DirTree::Index, const Entry*>> directories{{DirTree::kRoot, &root_}};
    for (std::size_t d = 0; d < directories.size(); ++d) {
      const auto [dir, entry] = directories[d];
      const std::size_t first = entry->first_kid();
      const std::size_t end = first + entry->kid_count();
      for (std::size_t k = first; k < end; ++k) {
        const Entry& child = groups_[k];
        const bool directory = child.directory();
        const DirTree::Index index =
            tree.AddChild(dir, child.name(), directory, directory ? 0 : child.size());
        if (directory) directories.emplace_back(index, &child);
      }
    }
    tree.SumTotals();
    return tree;
  }

  // " in the directory PATH" (as exported below its root) for the entries being read.
  std::string In() const {
    if (open_.empty()) return {};
    std::string path;
    for (const Open& dir : open_) {
      if (!path.empty()) path += '/';
      path += NameOf(EntryOf(dir));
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
  Entry root_{{0, 0}, true, 0};
  std::vector<Entry> pending_;  // children of the open directories, by directory
  std::vector<Entry> groups_;   // children of the directories ended, by directory
  std::uint64_t entry_count_ = 0;
  std::vector<SortKey> keys_;                    // of the children of the directory ending
  JsonReader::FlatField flat_[kMostFlatFields];  // of the entry being read
  std::string names_;                            // of the entries, each followed by a 0 byte
  std::unordered_set<FileId, FileIdHash> counted_links_;
};

}  // namespace

WalkResult ImportExportText(std::string_view json, SizeMode size_mode, const std::string& file,
                            std::size_t piece) {
  return ExportReader(JsonTextSource(json, piece), json.size(), size_mode, file).Read();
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
  // Read a block at a time, ahead on a thread of its own: an export of millions of entries is
  // big, and what is kept of it is much smaller.
  struct NoEcho : ByteSink {
    void Write(std::string_view) override {}
  } no_echo;
  ReadAhead ahead(fd, file, kReadBlock, no_echo);
  auto next_block = [&] { return ahead.Next(); };
  return ExportReader(next_block, S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0,
                      size_mode, file)
      .Read();
}

}  // namespace quorbel
