#include "scan/dirscan.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <queue>

#include "core/sizes.h"

namespace quorbel {

namespace {

// Deeper levels are written at this indentation: a pathologically deep tree must not make the
// text grow with the square of its depth.
constexpr std::size_t kMaxIndentLevels = 64;

class DescriptionWriter {
 public:
  explicit DescriptionWriter(TextWriter& out) : out_(out) {}

  void OpenDirectory(std::size_t depth, std::string_view name, bool empty) {
    Indent(depth);
    WriteName(name);
    out_.Write(empty ? " [ ]\n" : " [\n");
  }
  void CloseDirectory(std::size_t depth) {
    Indent(depth);
    out_.Write(depth == 0 ? "] ;\n" : "]\n");
  }
  void File(std::size_t depth, std::string_view name, std::int64_t size) {
    Indent(depth);
    out_.Write("{ ");
    WriteName(name);
    out_.Write(" , #");
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, size).ptr;
    out_.Write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    out_.Write(" }\n");
  }

 private:
  void Indent(std::size_t depth) {
    for (std::size_t i = std::min(depth, kMaxIndentLevels); i > 0; --i) out_.Write("  ");
  }
  void WriteName(std::string_view name) {
    if (IsPlainName(name)) {
      out_.Write(name);
    } else {
      out_.Write(QuotedName(name));
    }
  }

  TextWriter& out_;
};

}  // namespace

std::string DescriptionName(std::string_view name) {
  return IsPlainName(name) ? std::string(name) : QuotedName(name);
}

std::string FoldName(std::uint64_t count) { return "_more_" + std::to_string(count) + "_entries"; }

FoldPlan FoldTree(const DirTree& tree, std::uint64_t max_nodes, std::uint64_t max_depth) {
  FoldPlan plan;
  if (max_nodes == 0) max_nodes = std::numeric_limits<std::uint64_t>::max();
  if (tree.EntryCount() <= max_nodes && max_depth == kNoMaxDepth) return plan;
  plan.keep_all_ = false;
  plan.kept_.assign(tree.IndexLimit(), false);

  struct Candidate {
    std::int64_t size;
    DirTree::Index index;
    DirTree::Index parent;
    std::uint64_t depth;
    // The queue's top is the largest; among equals, the lowest index.
    bool operator<(const Candidate& other) const {
      return size != other.size ? size < other.size : index > other.index;
    }
  };
  std::priority_queue<Candidate> candidates;
  // Entries written so far: the kept ones, and one fold entry for every kept directory that
  // still has children left out.
  std::uint64_t written = 0;
  std::vector<std::uint32_t> left_out(tree.IndexLimit(), 0);  // children of kept directories
  auto keep = [&](DirTree::Index i, std::uint64_t depth) {
    plan.kept_[i] = true;
    ++written;
    if (!tree.IsDirectory(i) || tree.ChildCount(i) == 0) return;
    left_out[i] = tree.ChildCount(i);
    ++written;  // its fold entry, until every child is kept
    if (depth >= max_depth) return;
    const DirTree::Index first = tree.FirstChild(i);
    for (std::uint32_t k = 0; k < tree.ChildCount(i); ++k) {
      candidates.push({tree.Size(first + k), first + k, i, depth + 1});
    }
  };
  keep(DirTree::kRoot, 0);
  // Even when the count is reached, the last child left out of a directory still fits: it
  // takes the place of the fold entry.
  while (!candidates.empty()) {
    const Candidate next = candidates.top();
    candidates.pop();
    // What keeping `next` adds: itself and a fold entry of its own, less its parent's fold
    // entry when it is the last child left out. An entry that does not fit stays folded.
    const bool opens_fold = tree.IsDirectory(next.index) && tree.ChildCount(next.index) > 0;
    const bool closes_fold = left_out[next.parent] == 1;
    if (written + 1 + opens_fold - closes_fold > max_nodes) continue;
    if (--left_out[next.parent] == 0) --written;
    keep(next.index, next.depth);
  }
  return plan;
}

DescriptionStats WriteDescription(const DirTree& tree, const FoldPlan& plan, TextWriter& out) {
  // The children of the open directories, each directory's largest first, on one stack:
  // a directory's own begin at `first`.
  std::vector<DirTree::Index> order;
  auto push_children = [&](DirTree::Index dir) {
    const std::size_t first = order.size();
    for (std::uint32_t k = 0; k < tree.ChildCount(dir); ++k) {
      order.push_back(tree.FirstChild(dir) + k);
    }
    std::stable_sort(
        order.begin() + static_cast<std::ptrdiff_t>(first), order.end(),
        [&tree](DirTree::Index a, DirTree::Index b) { return tree.Size(a) > tree.Size(b); });
    return first;
  };
  struct Level {
    DirTree::Index dir;
    std::size_t first;  // in `order`
    std::uint32_t position;
    std::uint64_t folded_count;
    std::int64_t folded_size;
  };
  DescriptionWriter writer(out);
  DescriptionStats stats;
  std::uint64_t kept = 1;
  writer.OpenDirectory(0, tree.Name(DirTree::kRoot), false);
  std::vector<Level> stack{{DirTree::kRoot, push_children(DirTree::kRoot), 0, 0, 0}};
  while (!stack.empty()) {
    Level& top = stack.back();
    const std::size_t depth = stack.size();  // of the entries in `top`
    if (top.position < tree.ChildCount(top.dir)) {
      const DirTree::Index child = order[top.first + top.position++];
      if (!plan.Keeps(child)) {
        ++top.folded_count;
        top.folded_size = SaturatingAdd(top.folded_size, tree.Size(child));
        continue;
      }
      ++kept;
      if (!tree.IsDirectory(child)) {
        writer.File(depth, tree.Name(child), tree.Size(child));
      } else if (tree.ChildCount(child) == 0) {
        writer.OpenDirectory(depth, tree.Name(child), true);
      } else {
        writer.OpenDirectory(depth, tree.Name(child), false);
        stack.push_back({child, push_children(child), 0, 0, 0});
      }
      continue;
    }
    if (top.folded_count > 0) {
      writer.File(depth, FoldName(top.folded_count), top.folded_size);
      ++stats.fold_entries;
    }
    writer.CloseDirectory(depth - 1);
    order.resize(top.first);
    stack.pop_back();
  }
  stats.lines = kept + stats.fold_entries;
  stats.folded_entries = tree.EntryCount() - kept;
  return stats;
}

std::string DescriptionText(const DirTree& tree, std::uint64_t max_nodes, DescriptionStats* stats,
                            std::uint64_t max_depth) {
  std::string text;
  TextWriter out(&text);
  const DescriptionStats written =
      WriteDescription(tree, FoldTree(tree, max_nodes, max_depth), out);
  out.Close();
  if (stats != nullptr) *stats = written;
  return text;
}

}  // namespace quorbel
