// Writes the description of a generated tree of about N nodes to standard output, for the
// whole-program measurements of bench/run-bench: directories of ten subdirectories down to the
// level where the files go. Plain: names of 6 to 15 characters, sizes spread over six digits.
// With --real-names: names of 10 to 50 characters made like those of a real disk (words, dates,
// versions, extensions) and sizes of 7 to 10 digits, which cost the reader and the writer more
// per node. With --ncdu: the same tree as ncdu 1.18 exports it (ncdu -o), each directory's
// files in the order the disk gives them, for the import.
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>

namespace {

constexpr int kFanOut = 10;
constexpr std::uint64_t kScrambleStep = 37;

class Output {
 public:
  ~Output() { Flush(); }
  void Put(std::string_view text) {
    if (buffer_.size() + text.size() > kSize) Flush();
    buffer_.append(text);
  }
  void Number(std::uint64_t n) {
    char digits[24];
    Put({digits, static_cast<std::size_t>(std::to_chars(digits, digits + 24, n).ptr - digits)});
  }
  void Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
      if (n <= 0) std::exit(1);
      done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kSize = 1 << 20;
  std::string buffer_;
};

struct Shape {
  int levels;
  std::uint64_t files_per_leaf;
  bool real_names;
  bool ncdu;
};

// Parts of real-looking names; picked by a serial number so that every run writes the same tree.
constexpr std::string_view kWords[] = {
    "Quarterly_Report", "IMG",          "holiday_photos_Lisbon", "invoice",
    "meeting_notes",    "backup",       "libavcodec",            "thesis_chapter",
    "DSC",              "project_plan", "budget_forecast",       "presentation_final",
    "screenshot",       "README",       "node_modules_cache",    "CMakeLists",
    "build_output",     "Screen_Recording", "tax_return",        "wedding_video_edit"};
constexpr std::string_view kQualifiers[] = {"", "_final", "_v2", "_draft", "_copy", "_old",
                                            "_reviewed_by_Anna", "_2019_Q3", "_backup"};
constexpr std::string_view kExtensions[] = {".pdf", ".jpg",    ".docx", ".tar.gz", ".mp4",
                                            ".xlsx", ".so.6", ".log",  ".json",   ".png"};
constexpr std::string_view kFolders[] = {"Documents", "Pictures_2019", "src_main_java_org_example",
                                         "Music_Collection", "Downloads", "Projects_archive",
                                         "usr_share_doc", "Videos_from_phone"};

constexpr std::uint64_t kPowers[] = {1000000, 10000000, 100000000, 1000000000};

template <std::size_t N>
std::string_view Pick(const std::string_view (&list)[N], std::uint64_t serial) {
  return list[serial % N];
}

// A fixed scramble of the serial, so that neighbouring nodes differ in every part.
std::uint64_t Mix(std::uint64_t x) {
  x = (x ^ (x >> 31)) * 0x7FB5D329728EA185ULL;
  return x ^ (x >> 27);
}

void RealFileName(Output& out, std::uint64_t serial) {
  const std::uint64_t h = Mix(serial);
  out.Put(Pick(kWords, h));
  out.Put("_");
  out.Number(20100101 + (h >> 8) % 140000);  // a date-like stamp
  out.Put(Pick(kQualifiers, h >> 24));
  out.Put(Pick(kExtensions, h >> 32));
}

void DirectoryName(Output& out, const Shape& shape, std::uint64_t serial) {
  if (shape.real_names) {
    out.Put(Pick(kFolders, Mix(serial)));
    out.Put("_");
  } else {
    out.Put("directory_");
  }
  out.Number(serial % 1000);
}

void FileName(Output& out, const Shape& shape, std::uint64_t serial) {
  if (shape.real_names) {
    RealFileName(out, serial);
  } else {
    out.Put("file_");
    out.Number(serial % 100000);
    out.Put(".txt");
  }
}

std::uint64_t FileSize(const Shape& shape, std::uint64_t serial) {
  if (!shape.real_names) return serial * 7919 % 1000000;
  // 7 to 10 digits, each count as likely.
  const std::uint64_t h = Mix(serial + 1);
  const std::uint64_t low = kPowers[h % 4];
  return low + (h >> 2) % (9 * low);
}

void Directory(Output& out, const Shape& shape, int depth, std::uint64_t& serial) {
  const std::string pad(static_cast<std::size_t>(2 * depth), ' ');
  out.Put(pad);
  DirectoryName(out, shape, serial++);
  out.Put(" [\n");
  if (depth + 1 < shape.levels) {
    for (int i = 0; i < kFanOut; ++i) Directory(out, shape, depth + 1, serial);
  } else {
    for (std::uint64_t i = 0; i < shape.files_per_leaf; ++i, ++serial) {
      out.Put(pad);
      out.Put("  { ");
      FileName(out, shape, serial);
      out.Put(" , #");
      out.Number(FileSize(shape, serial));
      out.Put(" }\n");
    }
  }
  out.Put(pad);
  out.Put(depth == 0 ? "] ;\n" : "]\n");
}

// As ncdu writes a directory: an array of its own entry and then its children, one entry a line.
// The names need no JSON escapes.
void NcduDirectory(Output& out, const Shape& shape, int depth, std::uint64_t& serial) {
  out.Put(depth == 0 ? "[{\"name\":\"/srv/" : ",\n[{\"name\":\"");
  DirectoryName(out, shape, serial++);
  out.Put(depth == 0 ? "\",\"asize\":4096,\"dsize\":4096,\"dev\":65024}"
                     : "\",\"asize\":4096,\"dsize\":4096}");
  if (depth + 1 < shape.levels) {
    for (int i = 0; i < kFanOut; ++i) NcduDirectory(out, shape, depth + 1, serial);
  } else {
    // In an order of their own, as a directory is read from the disk (ext4 gives the order
    // of its hash of the names): the import has to sort each directory.
    const std::uint64_t count = shape.files_per_leaf;
    const std::uint64_t step = std::gcd(count, kScrambleStep) == 1 ? kScrambleStep : 1;
    const std::uint64_t first = serial;
    for (std::uint64_t i = 0; i < count; ++i, ++serial) {
      const std::uint64_t file = first + i * step % count;
      const std::uint64_t size = FileSize(shape, file);
      out.Put(",\n{\"name\":\"");
      FileName(out, shape, file);
      out.Put("\",\"asize\":");
      out.Number(size);
      out.Put(",\"dsize\":");
      out.Number((size + 4095) / 4096 * 4096);
      out.Put("}");
    }
  }
  out.Put("]");
}

}  // namespace

int main(int argc, char** argv) {
  bool real_names = false;
  bool ncdu = false;
  int arg = 1;
  for (; arg < argc - 1; ++arg) {
    const std::string_view option = argv[arg];
    if (option == "--real-names") {
      real_names = true;
    } else if (option == "--ncdu") {
      ncdu = true;
    } else {
      break;
    }
  }
  if (arg != argc - 1) {
    std::fputs("usage: make_description [--real-names] [--ncdu] NODES\n", stderr);
    return 64;
  }
  const std::uint64_t nodes = std::strtoull(argv[argc - 1], nullptr, 10);
  // Enough levels that the directories are about a tenth of the nodes.
  Shape shape{1, 1, real_names, ncdu};
  std::uint64_t dirs = 1;
  std::uint64_t leaves = 1;
  while (dirs * 10 < nodes) {
    ++shape.levels;
    leaves *= kFanOut;
    dirs += leaves;
  }
  shape.files_per_leaf = nodes > dirs ? (nodes - dirs) / leaves : 1;
  if (shape.files_per_leaf == 0) shape.files_per_leaf = 1;
  Output out;
  std::uint64_t serial = 0;
  if (ncdu) {
    out.Put("[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1797429367},\n");
    NcduDirectory(out, shape, 0, serial);
    out.Put("]\n");
  } else {
    Directory(out, shape, 0, serial);
  }
  return 0;
}
