// Importing an export of ncdu of 1,000,000 entries against reading the description of the
// same tree, as `conetree import` and `conetree FILE` would: the import is to take at most
// twice as long. The tree is that of reader_bench: directories of 99 files under the root.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "read_description.h"
#include "scan/dirscan.h"
#include "scan/import.h"

namespace quorbel {
namespace {

struct Texts {
  std::string description;
  std::string json;  // as ncdu -o writes it, one entry a line
};

Texts MakeTree(int nodes) {
  Texts t;
  t.description = "root [\r\n";
  t.json =
      "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1797429367},\n"
      "[{\"name\":\"/srv/root\",\"asize\":4096,\"dsize\":4096,\"dev\":65024}";
  int made = 1;
  int dir = 0;
  while (made < nodes) {
    const std::string dir_name = "directory_" + std::to_string(dir++ % 1000);
    t.description += "  " + dir_name + " [\r\n";
    t.json += ",\n[{\"name\":\"" + dir_name + "\",\"asize\":4096,\"dsize\":4096}";
    ++made;
    for (int f = 0; f < 99 && made < nodes; ++f, ++made) {
      const std::string name = "file_" + std::to_string(made % 100000) + ".txt";
      const std::string size = std::to_string(static_cast<std::int64_t>(made) * 7919 % 1000000);
      t.description += "    { " + name + " , #" + size + " }\r\n";
      t.json += ",\n{\"name\":\"" + name + "\",\"asize\":" + size + ",\"dsize\":" + size +
                ",\"ino\":" + std::to_string(made) + "}";
    }
    t.description += "  ]\r\n";
    t.json += "]";
  }
  t.description += "] ;\r\n";
  t.json += "]]\n";
  return t;
}

std::string Write(const std::string& leaf, const std::string& text) {
  const std::string name = (std::filesystem::temp_directory_path() / leaf).string();
  std::ofstream(name, std::ios::binary) << text;
  return name;
}

void BM_ReadDescription(benchmark::State& state) {
  TimeReadingDescription(state, MakeTree(static_cast<int>(state.range(0))).description);
}

// The export read into the tree, and (arg 1) its description written as conetree import
// --max-nodes 0 does.
void BM_ImportExport(benchmark::State& state) {
  const Texts texts = MakeTree(static_cast<int>(state.range(0)));
  const std::string input = Write("quorbel-bench-import.json", texts.json);
  std::size_t entries = 0;
  for (auto _ : state) {
    const WalkResult imported = ImportExport(input, SizeMode::kApparent);
    entries = imported.tree.EntryCount();
    if (state.range(1) != 0) benchmark::DoNotOptimize(DescriptionText(imported.tree, 0));
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["input_MB"] = static_cast<double>(texts.json.size()) / 1e6;
  std::filesystem::remove(input);
}

BENCHMARK(BM_ReadDescription)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportExport)
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbel
