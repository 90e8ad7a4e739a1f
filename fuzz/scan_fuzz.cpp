// Fuzzes the folding and writing of a scanned tree. Byte 0 is the most entries a description
// may hold (0 keeps all); the rest builds a tree of any names and sizes up to INT64_MAX
// (BuildTree). The tree is folded and written by src/scan, then read back by the description
// reader; what comes back must be what a plain fold, written here without the scan's queue
// and its bookkeeping, keeps: the same entries in the same pre-order, the same totals, the
// same fold entries and counts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/Konstant.h"
#include "core/types.h"
#include "fuzz_check.h"
#include "platform/textfile.h"
#include "reader/scanpars.h"
#include "scan/dirscan.h"
#include "scan/dirwalk.h"
#include "testing/recording_reporter.h"

namespace quorbel::fuzz {
namespace {

constexpr std::int64_t kLargest = INT64_MAX;
constexpr std::size_t kMaxEntries = 120;  // the plain fold takes time cubic in this

struct Entry {
  std::string name;
  bool dir = false;
  std::int64_t size = 0;  // a file's size; a directory's total, saturated
  int parent = -1;
  std::vector<int> children;
  DirTree::Index index = 0;
};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::string NameFrom(Bytes& in, std::uint8_t length) {
  std::string name;
  for (int i = 0; i < length; ++i) name += static_cast<char>(in.Next());
  return name;
}

std::int64_t SizeFrom(Bytes& in) {
  const std::uint8_t kind = in.Next();
  switch (kind % 4) {
    case 0:
      return kind / 4;
    case 1:
      return kLargest - kind / 4;
    case 2: {
      std::uint64_t v = 0;
      for (int i = 0; i < 8; ++i) v = v << 8 | in.Next();
      return static_cast<std::int64_t>(v & static_cast<std::uint64_t>(kLargest));
    }
    default:
      return std::int64_t{1} << (kind / 4 % 63);
  }
}

// Per entry one byte: bit 0 a directory, bits 1-2 how many directories to leave first, bits
// 3-5 the name's length less one; then the name, and a file's size.
std::vector<Entry> BuildTree(Bytes& in) {
  std::vector<Entry> entries(1);
  entries[0].dir = true;
  entries[0].name = NameFrom(in, 1 + in.Next() % 4);
  int open = 0;
  while (!in.empty() && entries.size() < kMaxEntries) {
    const std::uint8_t head = in.Next();
    for (int up = (head >> 1) & 3; up > 0 && open != 0; --up) open = entries[open].parent;
    Entry e;
    e.dir = (head & 1) != 0;
    e.name = NameFrom(in, static_cast<std::uint8_t>(1 + ((head >> 3) & 7)));
    if (!e.dir) e.size = SizeFrom(in);
    e.parent = open;
    const int me = static_cast<int>(entries.size());
    entries[open].children.push_back(me);
    entries.push_back(e);
    if (e.dir) open = me;
  }
  return entries;
}

std::int64_t Saturated(std::int64_t a, std::int64_t b) { return b > kLargest - a ? kLargest : a + b; }

std::int64_t SumTotals(std::vector<Entry>& entries, int i) {
  Entry& e = entries[i];
  if (!e.dir) return e.size;
  std::int64_t total = 0;
  for (int c : e.children) total = Saturated(total, SumTotals(entries, c));
  entries[i].size = total;
  return total;
}

// The scan's tree: all children of a directory in a row, directory after directory.
DirTree ToDirTree(std::vector<Entry>& entries) {
  DirTree tree;
  entries[0].index = tree.AddRoot(entries[0].name);
  std::vector<int> queue{0};
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const Entry& dir = entries[queue[q]];
    for (int c : dir.children) {
      entries[c].index = tree.AddChild(dir.index, entries[c].name, entries[c].dir, entries[c].size);
      if (entries[c].dir) queue.push_back(c);
    }
  }
  tree.SumTotals();
  return tree;
}

// The fold by its definition, one entry at a time: of the entries not yet decided whose
// directory is kept, the largest (the first in the tree among equals) is kept when the
// description, counted anew, still fits; else it stays folded for good.
std::vector<bool> PlainFold(const std::vector<Entry>& entries, std::uint64_t max) {
  std::vector<bool> kept(entries.size(), true);
  if (max == 0 || entries.size() <= max) return kept;
  std::fill(kept.begin(), kept.end(), false);
  std::vector<bool> decided(entries.size(), false);
  kept[0] = decided[0] = true;
  const auto written = [&] {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!kept[i]) continue;
      ++n;
      for (int c : entries[i].children) {
        if (!kept[c]) {
          ++n;  // its fold entry
          break;
        }
      }
    }
    return n;
  };
  for (;;) {
    int best = -1;
    for (std::size_t i = 1; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      if (decided[i] || !kept[e.parent]) continue;
      if (best < 0 || e.size > entries[best].size ||
          (e.size == entries[best].size && e.index < entries[best].index)) {
        best = static_cast<int>(i);
      }
    }
    if (best < 0) break;
    decided[best] = true;
    kept[best] = true;
    if (written() > max) kept[best] = false;
  }
  return kept;
}

// The name as the description gives it back: its own bytes, but for the byte 0 that no
// description can hold.
std::string Mapped(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '\0') c = '_';
  }
  return out;
}

struct Line {
  bool dir;
  std::string name;
  std::int64_t size;
  std::int32_t children;
};

struct Expected {
  std::vector<Line> lines;
  std::uint64_t fold_entries = 0;
};

// The description's entries in pre-order: a directory's kept entries largest first (in the
// tree's order among equals), then its fold entry.
void Describe(const std::vector<Entry>& entries, const std::vector<bool>& kept, int i,
              Expected& out) {
  const Entry& e = entries[i];
  if (!e.dir) {
    out.lines.push_back({false, Mapped(e.name), e.size, 0});
    return;
  }
  std::vector<int> shown;
  std::uint64_t folded = 0;
  std::int64_t folded_size = 0;
  for (int c : e.children) {
    if (kept[c]) {
      shown.push_back(c);
    } else {
      ++folded;
      folded_size = Saturated(folded_size, entries[c].size);
    }
  }
  std::stable_sort(shown.begin(), shown.end(),
                   [&](int a, int b) { return entries[a].size > entries[b].size; });
  out.lines.push_back({true, Mapped(e.name), e.size,
                       static_cast<std::int32_t>(shown.size() + (folded > 0 ? 1 : 0))});
  for (int c : shown) Describe(entries, kept, c, out);
  if (folded > 0) {
    out.lines.push_back({false, "_more_" + std::to_string(folded) + "_entries", folded_size, 0});
    ++out.fold_entries;
  }
}

}  // namespace
}  // namespace quorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorbel;
  using namespace quorbel::fuzz;
  Bytes in(data, size);
  const std::uint64_t max_nodes = in.Next() % 64;
  std::vector<Entry> entries = BuildTree(in);
  SumTotals(entries, 0);
  const DirTree tree = ToDirTree(entries);

  DescriptionStats stats;
  const std::string text = DescriptionText(tree, max_nodes, &stats);

  const std::vector<bool> kept = PlainFold(entries, max_nodes);
  Expected expected;
  Describe(entries, kept, 0, expected);
  const std::uint64_t kept_count =
      static_cast<std::uint64_t>(std::count(kept.begin(), kept.end(), true));
  Check(stats.lines == expected.lines.size(),
        "the description has " + std::to_string(stats.lines) + " lines, the fold " +
            std::to_string(expected.lines.size()));
  Check(stats.fold_entries == expected.fold_entries, "fold entries differ");
  Check(stats.folded_entries == entries.size() - kept_count, "folded entries differ");
  if (max_nodes != 0) {
    Check(expected.lines.size() <= std::max<std::uint64_t>(max_nodes, 2),
          "the plain fold itself holds too many entries");
  }

  TreeModel read;
  RecordingReporter reporter;
  std::string echo;
  bool ok = false;
  {
    TextReader input(TextReader::InMemory{}, text);
    TextWriter echo_writer(&echo);
    ok = ParseDescription(input, echo_writer, read, reporter);
    echo_writer.Close();
  }
  Check(ok && reporter.reports.empty(),
        "the description does not read back: " +
            (reporter.reports.empty() ? std::string() : reporter.reports[0].Line1 + " | " +
                                                            reporter.reports[0].Line2));
  Check(read.NodeCount() == expected.lines.size(), "read back " + std::to_string(read.NodeCount()) +
                                                      " nodes, not " +
                                                      std::to_string(expected.lines.size()));
  std::size_t i = 0;
  for (const TNode* n = read.FirstNode; n != nullptr; n = NextNode(n), ++i) {
    const Line& line = expected.lines[i];
    const std::string where = " of entry " + std::to_string(i) + " (" + line.name + ")";
    Check((n->Kind == kDirectory) == line.dir, "kind" + where);
    Check(n->Info.Name == line.name, "name " + std::string(std::string_view(n->Info.Name)) + where);
    Check(n->Info.Size == line.size, "size " + std::to_string(n->Info.Size) + ", not " +
                                         std::to_string(line.size) + where);
    Check(n->ChildCount == line.children, "child count" + where);
  }
  return 0;
}
