// The description of a scanned directory tree: real names, quoted where the plain alphabet does
// not suffice, big trees folded to a number of nodes that a viewer can show, one entry per line.
#ifndef QUORBEL_SCAN_DIRSCAN_H_
#define QUORBEL_SCAN_DIRSCAN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"
#include "scan/dirwalk.h"

namespace quorbel {

/// `name` as the description writes it: as it stands when it is plain (IsPlainName), else
/// quoted (QuotedName), so that the reader gives back its bytes.
std::string DescriptionName(std::string_view name);

/// Which entries of a tree a description shows. Built by FoldTree.
class FoldPlan {
 public:
  /// Keeps every entry.
  FoldPlan() = default;

  bool Keeps(DirTree::Index i) const { return keep_all_ || kept_[i]; }
  bool keeps_all() const { return keep_all_; }

 private:
  friend FoldPlan FoldTree(const DirTree& tree, std::uint64_t max_nodes, std::uint64_t max_depth);
  bool keep_all_ = true;
  std::vector<bool> kept_;
};

/// No depth limit for FoldTree.
constexpr std::uint64_t kNoMaxDepth = UINT64_MAX;

/// Folds `tree` so that its description holds at most `max_nodes` entries, the root and the
/// fold entries counted (but never fewer than the root and its fold entry); 0 keeps all. No
/// entry deeper than `max_depth` is kept (the root's children are at depth 1), so that a
/// directory at that depth holds all it has in its fold entry. From
/// the root on, the largest entry (a directory by its total) among the children of the
/// directories kept so far is kept next, ties going to the entry that comes first in the tree;
/// an entry that would take the count beyond `max_nodes` is passed over. Every entry of a kept
/// directory that is not kept goes into that directory's one fold entry.
FoldPlan FoldTree(const DirTree& tree, std::uint64_t max_nodes,
                  std::uint64_t max_depth = kNoMaxDepth);

/// The fold entry's name for `count` entries.
std::string FoldName(std::uint64_t count);

struct DescriptionStats {
  std::uint64_t lines = 0;           // directories and files written, fold entries included
  std::uint64_t folded_entries = 0;  // entries of the tree not written, with all they hold
  std::uint64_t fold_entries = 0;    // fold entries written
};

/// Writes the description of `tree` as `plan` folds it: one entry per line, indented by two
/// blanks per level, the entries of a directory largest first (a directory by its total;
/// equal sizes in the tree's order) and its fold entry last, so that a layout's first child
/// is the biggest. Lines end in LF.
DescriptionStats WriteDescription(const DirTree& tree, const FoldPlan& plan, TextWriter& out);

/// The description text of `tree` folded to `max_nodes` and `max_depth`.
std::string DescriptionText(const DirTree& tree, std::uint64_t max_nodes,
                            DescriptionStats* stats = nullptr,
                            std::uint64_t max_depth = kNoMaxDepth);

}  // namespace quorbel

#endif  // QUORBEL_SCAN_DIRSCAN_H_
