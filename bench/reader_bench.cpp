// Reading a description of 1,000,000 nodes from a file, with its echo, as a run does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "read_description.h"

namespace quorbel {
namespace {

// A tree of ten directories per level, three levels of directories and files in the leaves
// directories, names of 6 to 15 characters, one entry per line as people write them.
std::string MakeDescription(int nodes) {
  std::string text = "root [\r\n";
  int made = 1;
  int dir = 0;
  while (made < nodes) {
    text += "  directory_" + std::to_string(dir++ % 1000) + " [\r\n";
    ++made;
    for (int f = 0; f < 99 && made < nodes; ++f, ++made) {
      text += "    { file_" + std::to_string(made % 100000) + ".txt , #" +
              std::to_string((made * 7919) % 1000000) + " }\r\n";
    }
    text += "  ]\r\n";
  }
  return text + "] ;\r\n";
}

void BM_ReadDescription(benchmark::State& state) {
  const std::string text = MakeDescription(static_cast<int>(state.range(0)));
  const ReadTreeSize size = TimeReadingDescription(state, text);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["nodes"] = static_cast<double>(size.node_count);
  state.counters["bytes_per_node"] =
      static_cast<double>(size.node_bytes) / static_cast<double>(size.node_count);
}
BENCHMARK(BM_ReadDescription)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbel
