// The description of a generated tree shaped like a source tree, for tests and measurements of
// views: directories of 3 to 15 entries, a quarter of them directories, as deep as the count
// takes it, files of up to a megabyte. The same count gives the same tree on every machine.
#ifndef QUORBEL_TESTING_SOURCE_TREE_DESCRIPTION_H_
#define QUORBEL_TESTING_SOURCE_TREE_DESCRIPTION_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorbel::testing_support {

/// A description of `n` entries (at least 1), the root included.
inline std::string SourceTreeDescription(int n) {
  // std::mt19937's numbers are fixed by the standard; its distributions are not.
  std::mt19937 random(20240611);
  const auto below = [&random](std::uint32_t bound) { return static_cast<int>(random() % bound); };
  struct Entry {
    bool directory;
    std::vector<int> children;
  };
  std::vector<Entry> entries{{true, {}}};
  std::vector<int> open{0};
  std::size_t next_open = 0;
  const auto add = [&entries](int dir, bool directory) {
    entries[static_cast<std::size_t>(dir)].children.push_back(static_cast<int>(entries.size()));
    entries.push_back({directory, {}});
  };
  while (static_cast<int>(entries.size()) < n && next_open < open.size()) {
    const int dir = open[next_open++];
    const int count = 3 + below(13);
    for (int k = 0; k < count && static_cast<int>(entries.size()) < n; ++k) {
      const bool directory = below(4) == 0;
      add(dir, directory);
      if (directory) open.push_back(static_cast<int>(entries.size()) - 1);
    }
    if (next_open == open.size() && static_cast<int>(entries.size()) < n) {
      // Every directory is full: the last one takes a new directory to go on with.
      add(open.back(), true);
      open.push_back(static_cast<int>(entries.size()) - 1);
    }
  }
  std::string text = "root [\n";
  struct Frame {
    int entry;
    std::size_t next;
  };
  std::vector<Frame> stack{{0, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const Entry& dir = entries[static_cast<std::size_t>(top.entry)];
    if (top.next == dir.children.size()) {
      text += "]\n";
      stack.pop_back();
      continue;
    }
    const int child = dir.children[top.next++];
    if (entries[static_cast<std::size_t>(child)].directory) {
      text += "d" + std::to_string(child) + " [\n";
      stack.push_back({child, 0});
    } else {
      text +=
          "{ f" + std::to_string(child) + ".txt , #" + std::to_string(1 + below(1 << 20)) + " }\n";
    }
  }
  text += ";\n";
  return text;
}

}  // namespace quorbel::testing_support

#endif  // QUORBEL_TESTING_SOURCE_TREE_DESCRIPTION_H_
