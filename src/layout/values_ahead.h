// The formulas' values for every node of a tree, worked out ahead on several processors. A
// layout whose formulas read each node's sizes evaluates four formulas a node, each with
// extended-precision exponentials, logarithms and sines, and a world of it walks the tree
// twice (for the whole-tree viewpoint, then for the world): ahead, each value is worked out
// once, on every processor the process may use, and the walks read it.
#ifndef QUORBEL_LAYOUT_VALUES_AHEAD_H_
#define QUORBEL_LAYOUT_VALUES_AHEAD_H_

#include <cstdint>
#include <vector>

#include "layout/layout.h"

namespace quorbel {

/// The values of every node of `tree` in list order, by `placement`'s formulas, with at most
/// `threads` threads (0: one for each processor the process may use, up to 8). Empty where
/// working ahead does not pay (no formula reads the nodes' sizes, or the tree is small), and
/// where a formula overflows, so that the walk after meets the overflow where it always did.
/// Where no thread can be started, the calling thread does it all.
std::vector<NodeValues> ValuesAhead(const TreeModel& tree, const Placement& placement,
                                    unsigned threads = 0);

namespace internal {
/// ValuesAhead whatever the tree's size and formulas: for its tests.
std::vector<NodeValues> AllValuesAhead(const TreeModel& tree, const Placement& placement,
                                       unsigned threads);
}  // namespace internal

}  // namespace quorbel

#endif  // QUORBEL_LAYOUT_VALUES_AHEAD_H_
