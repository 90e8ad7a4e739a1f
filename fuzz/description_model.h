// A second reading of the description grammar, written for clarity rather than speed, with a
// scanner of its own: the nodes a valid description gives, or the report of the first error
// with its text, line and column, and how much of the text the reader takes either way.
//
//   description = directory ";" <one more token>
//   directory   = name "[" { directory | file } "]"
//   file        = "{" name [ "," number ] "}"
//
// Names are read by ReadName alone, so a new form of name changes that one function.
#ifndef QUORBEL_FUZZ_DESCRIPTION_MODEL_H_
#define QUORBEL_FUZZ_DESCRIPTION_MODEL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::fuzz {

// One node as the grammar gives it; kind is 0 for a directory, 1 for a file.
struct ModelNode {
  std::uint8_t kind;
  std::string name;
  std::int64_t size;
  std::int32_t children;
};

struct ModelResult {
  bool ok = false;
  std::string line1, line2;  // the report of a refused description
  std::size_t read = 0;      // characters of the normalised text the reader takes
  std::vector<ModelNode> nodes;
  std::int64_t max_file_size = 0;
};

/// Reads `text`, a description as NormalisedText gives it (every line end CR LF, nothing
/// behind a Ctrl-Z).
ModelResult ReadDescriptionModel(std::string_view text);

}  // namespace quorbel::fuzz

#endif  // QUORBEL_FUZZ_DESCRIPTION_MODEL_H_
