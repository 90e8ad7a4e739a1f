// Parts of a tree as trees of their own, for views that step into a directory.
#ifndef QUORBEL_CORE_SUBTREE_H_
#define QUORBEL_CORE_SUBTREE_H_

#include <cstddef>
#include <memory>

#include "core/types.h"

namespace quorbel {

/// The node `index` places after the first of `tree`'s list (0 is the root), or null.
const TNode* NodeAt(const TreeModel& tree, std::size_t index);

/// How many nodes `root` and everything below it take in the list: the nodes from `root` on,
/// as far as the child counts say.
std::size_t SubtreeSize(const TNode* root);

/// A tree of its own holding `root` and everything below it in the same order, with the same
/// names, sizes and child counts; its MaxFileSize is the largest file below `root`.
std::unique_ptr<TreeModel> CopySubtree(const TNode* root);

}  // namespace quorbel

#endif  // QUORBEL_CORE_SUBTREE_H_
