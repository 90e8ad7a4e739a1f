#include "core/subtree.h"

#include <algorithm>

namespace quorbel {

const TNode* NodeAt(const TreeModel& tree, std::size_t index) {
  const TNode* node = tree.FirstNode;
  for (; node != nullptr && index > 0; --index) node = NextNode(node);
  return node;
}

std::size_t SubtreeSize(const TNode* root) {
  // Each node still to come below `root`: one for the root, and each directory adds its
  // children as it is passed.
  std::size_t count = 0;
  std::int64_t to_come = 1;
  for (const TNode* node = root; node != nullptr && to_come > 0; node = NextNode(node)) {
    ++count;
    to_come += node->ChildCount - 1;
  }
  return count;
}

std::unique_ptr<TreeModel> CopySubtree(const TNode* root) {
  auto copy = std::make_unique<TreeModel>();
  const std::size_t count = SubtreeSize(root);
  const TNode* node = root;
  for (std::size_t k = 0; k < count; ++k, node = NextNode(node)) {
    TNode* added = copy->NewNode(node->Kind, node->Info.Name);
    added->Info.Size = node->Info.Size;
    added->ChildCount = node->ChildCount;
    if (node->Kind == kFile) copy->MaxFileSize = std::max(copy->MaxFileSize, node->Info.Size);
  }
  return copy;
}

}  // namespace quorbel
