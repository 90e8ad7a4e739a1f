// Fuzzes the import of ncdu and gdu exports and the JSON reader under it. Any bytes: the
// import gives a tree or refuses with PlatformError, nothing else, and the same whether it is
// read whole or a byte at a time; a tree's directory totals are the sums of their children.
// The reader, fed the same bytes one at a time and all at once, reaches the same verdict: the
// same fault, or the same end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/platform_error.h"
#include "scan/dirscan.h"
#include "scan/import.h"
#include "scan/json_reader.h"

namespace quorbel::fuzz {
namespace {

// "" when `json` is one JSON document, else what the reader says is wrong.
std::string Verdict(std::string_view json, std::size_t chunk) {
  try {
    JsonReader reader(JsonTextSource(json, chunk));
    reader.Skip();
    reader.ExpectEnd();
    return "";
  } catch (const JsonError& e) {
    return e.what();
  }
}

void CheckTotals(const DirTree& tree) {
  for (DirTree::Index i = 0; i < tree.IndexLimit(); ++i) {
    if (!tree.IsDirectory(i)) continue;
    std::int64_t total = 0;
    for (DirTree::Index c = tree.FirstChild(i); c < tree.FirstChild(i) + tree.ChildCount(i); ++c) {
      total = tree.Size(c) > INT64_MAX - total ? INT64_MAX : total + tree.Size(c);
    }
    Check(tree.Size(i) == total, "the total of " + std::string(tree.Name(i)));
  }
}

}  // namespace
}  // namespace quorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorbel;
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const std::string whole = fuzz::Verdict(json, size + 1);
  const std::string bytewise = fuzz::Verdict(json, 1);
  fuzz::Check(whole == bytewise,
              "read whole: '" + whole + "', a byte at a time: '" + bytewise + "'");
  for (const SizeMode mode : {SizeMode::kApparent, SizeMode::kDiskUsage}) {
    // Read whole, most entries are taken at once; a byte at a time, every one a field at a
    // time: both give the same tree or the same refusal.
    std::string results[2];
    const std::size_t pieces[2] = {SIZE_MAX, 1};
    for (int i = 0; i < 2; ++i) {
      try {
        const WalkResult imported = ImportExportText(json, mode, "x.json", pieces[i]);
        fuzz::Check(imported.tree.EntryCount() >= 1, "a tree without a root");
        fuzz::CheckTotals(imported.tree);
        results[i] = DescriptionText(imported.tree, 0);
      } catch (const PlatformError& e) {
        fuzz::Check(std::string_view(e.what()).rfind("x.json: ", 0) == 0, e.what());
        results[i] = std::string("refused: ") + e.what();
      }
    }
    fuzz::Check(results[0] == results[1],
                "read whole: '" + results[0] + "', a byte at a time: '" + results[1] + "'");
  }
  return 0;
}
