#include "layout/values_ahead.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "platform/cpus.h"
#include "platform/platform_error.h"

namespace quorbel {

namespace {

// Below this many nodes a tree is laid out sooner than threads start.
constexpr std::size_t kWorthFrom = 50000;
constexpr unsigned kMostThreads = 8;
// Nodes a thread takes at a time: enough that taking costs nothing, few enough that the
// threads end together.
constexpr std::size_t kPiece = 4096;

// What a node asks of the formulas, gathered in one pass in list order: the sizes come of its
// elder siblings, so only that pass can tell them.
struct Ask {
  NodeSizes sizes;
  std::int32_t level;
  std::int32_t child_count;   // its own
  std::int32_t parent_count;  // its directory's; 0 for the root
  std::int32_t index;         // #3 among its directory's children
};

std::vector<Ask> Asks(const TreeModel& tree) {
  std::vector<Ask> asks;
  asks.reserve(tree.NodeCount());
  struct Open {
    std::int32_t level;
    std::int32_t count;
    std::int32_t next;
    ChildSizes children;
  };
  std::vector<Open> open;
  for (const TNode* node = tree.FirstNode; node != nullptr; node = NextNode(node)) {
    while (!open.empty() && open.back().next == 0) open.pop_back();
    Ask ask{};
    if (open.empty()) {
      ask.sizes = RootSizes(*node);
    } else {
      Open& parent = open.back();
      ask.sizes = parent.children.Next(*node);
      ask.level = parent.level + 1;
      ask.parent_count = parent.count;
      ask.index = parent.next--;
    }
    ask.child_count = node->Kind == kDirectory ? node->ChildCount : 0;
    if (ask.child_count > 0) {
      open.push_back({ask.level, ask.child_count, ask.child_count, ChildSizes(*node, ask.sizes)});
    }
    asks.push_back(ask);
  }
  return asks;
}

// Works out pieces of `asks` into `values` until none is left or one overflows.
void Work(const Placement& shared, const std::vector<Ask>& asks, std::vector<NodeValues>& values,
          std::atomic<std::size_t>& next, std::atomic<bool>& failed) {
  // A placement of its own: what a placement keeps serves one thread.
  const Placement placement(shared.Formulas());
  try {
    for (;;) {
      const std::size_t from = next.fetch_add(kPiece);
      if (from >= asks.size() || failed.load(std::memory_order_relaxed)) return;
      const std::size_t to = std::min(asks.size(), from + kPiece);
      for (std::size_t j = from; j < to; ++j) {
        const Ask& a = asks[j];
        NodeValues& v = values[j];
        v.Scale = placement.Scale(a.level, a.sizes);
        v.ConeX = a.child_count > 0 ? placement.ConeX(a.level, a.child_count, a.sizes) : 0;
        if (a.level > 0) {
          v.LocalY = placement.ChildY(a.level - 1, a.parent_count, a.index, a.sizes);
          v.LocalZ = placement.ChildZ(a.level - 1, a.parent_count, a.index, a.sizes);
        } else {
          v.LocalY = v.LocalZ = 0;
        }
      }
    }
  } catch (const PlatformError&) {
    failed = true;
  }
}

}  // namespace

namespace internal {
std::vector<NodeValues> AllValuesAhead(const TreeModel& tree, const Placement& placement,
                                       unsigned threads) {
  const std::vector<Ask> asks = Asks(tree);
  std::vector<NodeValues> values(asks.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  if (threads == 0) threads = std::min(UsableCpus(), kMostThreads);
  const std::size_t pieces = (asks.size() + kPiece - 1) / kPiece;
  const unsigned helpers =
      static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(pieces, 1))) - 1;
  std::vector<std::thread> started;
  for (unsigned t = 0; t < helpers; ++t) {
    try {
      started.emplace_back(Work, std::cref(placement), std::cref(asks), std::ref(values),
                           std::ref(next), std::ref(failed));
    } catch (const std::system_error&) {
      break;  // the threads there are, and this one, do it all
    }
  }
  Work(placement, asks, values, next, failed);
  for (std::thread& t : started) t.join();
  if (failed) values.clear();
  return values;
}
}  // namespace internal

std::vector<NodeValues> ValuesAhead(const TreeModel& tree, const Placement& placement,
                                    unsigned threads) {
  if (tree.NodeCount() < kWorthFrom) return {};
  if (!placement.ScaleReadsSizes() && !placement.ConeReadsSizes() && !placement.ChildReadsSizes()) {
    return {};
  }
  return internal::AllValuesAhead(tree, placement, threads);
}

}  // namespace quorbel
