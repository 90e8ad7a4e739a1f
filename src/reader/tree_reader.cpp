#include "reader/tree_reader.h"

#include <new>
#include <optional>

#include "platform/platform_error.h"
#include "platform/textfile.h"
#include "reader/scanpars.h"

namespace quorbel {

namespace {

// The parser echoes every byte it reads; a view has no use for the echo, so it goes to a
// string that lives only as long as the read.
bool Read(TextReader& input, TreeModel& tree, Reporter& reporter) {
  std::string echo_text;
  TextWriter echo(&echo_text);
  tree.Reset();
  try {
    const bool ok = ParseDescription(input, echo, tree, reporter);
    input.Close();
    echo.Close();
    return ok;
  } catch (const std::bad_alloc&) {
    throw PlatformError(PlatformError::Kind::kMemory, {}, "Out of memory");
  }
}

}  // namespace

bool ReadTreeFile(const std::string& name, TreeModel& tree, Reporter& reporter) {
  TextReader input(name);
  return Read(input, tree, reporter);
}

bool ReadTreeText(std::string text, TreeModel& tree, Reporter& reporter) {
  TextReader input(TextReader::InMemory{}, std::move(text));
  return Read(input, tree, reporter);
}

}  // namespace quorbel
