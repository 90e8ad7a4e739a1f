#include "reader/byte_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel {
namespace {

// Every byte at every place of a run, across the sixteen-byte steps and the tail after them:
// the run ends at it exactly when it is no name byte (or no blank).
TEST(ByteRunsTest, RunsEndAtTheFirstByteOutsideTheirClass) {
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    for (std::size_t at = 0; at < 40; ++at) {
      std::string name(40, 'a');
      name[at] = byte;
      const char* const begin = name.data();
      const std::size_t name_end = IsIdentifierByte(static_cast<unsigned char>(c)) ? 40 : at;
      EXPECT_EQ(IdentifierRunEnd(begin, begin + name.size()) - begin, name_end) << c << " " << at;
      // A run stops at the end it is given, never reading past it.
      EXPECT_EQ(IdentifierRunEnd(begin, begin + at) - begin, at);

      std::string blanks(40, at % 2 ? ' ' : '\t');
      blanks[at] = byte;
      const std::size_t blank_end = c == ' ' || c == '\t' ? 40 : at;
      EXPECT_EQ(BlankRunEnd(blanks.data(), blanks.data() + blanks.size()) - blanks.data(),
                blank_end);
    }
  }
}

}  // namespace
}  // namespace quorbel
