// The timed loop of reading a description from a file with its echo, as a run does, shared by
// the benchmarks that measure it or set something beside it.
#ifndef QUORBEL_BENCH_READ_DESCRIPTION_H_
#define QUORBEL_BENCH_READ_DESCRIPTION_H_

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "reader/scanpars.h"
#include "testing/recording_reporter.h"

namespace quorbel {

struct ReadTreeSize {
  std::size_t node_count = 0;
  std::size_t node_bytes = 0;  // reserved for the nodes and their names
};

/// Reads `text`, written to a file first, once per iteration of `state`; the file and the echo
/// are removed afterwards. Returns the size of the last tree read.
inline ReadTreeSize TimeReadingDescription(benchmark::State& state, const std::string& text) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string input = (dir / "quorbel-bench-input.txt").string();
  const std::string echo = (dir / "quorbel-bench-debug.txt").string();
  std::ofstream(input, std::ios::binary) << text;
  ReadTreeSize size;
  for (auto _ : state) {
    TreeModel tree;
    RecordingReporter reporter;
    TextReader in(input);
    TextWriter out(echo);
    if (!ParseDescription(in, out, tree, reporter)) state.SkipWithError("parse failed");
    out.Close();
    size = {tree.NodeCount(), tree.BytesReserved()};
  }
  state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
  std::filesystem::remove(input);
  std::filesystem::remove(echo);
  return size;
}

}  // namespace quorbel

#endif  // QUORBEL_BENCH_READ_DESCRIPTION_H_
