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

// An indentation of up to sixteen bytes told at once: every byte at every place of it.
TEST(ByteRunsTest, BlankRunsOfAGivenLength) {
  for (int c = 0; c < 256; ++c) {
    for (std::ptrdiff_t n = 0; n <= 16; ++n) {
      for (std::ptrdiff_t at = 0; at < 16; ++at) {
        std::string text(16, at % 2 ? ' ' : '\t');
        text[static_cast<std::size_t>(at)] = static_cast<char>(c);
        const bool blank = c == ' ' || c == '\t' || at >= n;
        EXPECT_EQ(BlankRunOf(text.data(), n), blank) << c << " " << n << " " << at;
      }
    }
  }
}

// Runs of every length up to past the limit, each ended by every byte that is no digit, at
// every offset of the eight-byte steps and the byte-by-byte tail.
TEST(ByteRunsTest, DecimalRunsReadTheirValueUpToTheirLimit) {
  const std::string digits = "9081726354091827364";  // 19 digits
  for (std::size_t length = 1; length <= digits.size(); ++length) {
    for (int stop = 0; stop < 256; ++stop) {
      if (stop >= '0' && stop <= '9') continue;
      for (std::size_t tail = 0; tail < 10; ++tail) {
        const std::string text =
            digits.substr(0, length) + static_cast<char>(stop) + std::string(tail, '7');
        const char* const begin = text.data();
        std::int64_t value = -1;
        const char* const run_end = DecimalRunEnd(begin, begin + text.size(), 18, value);
        if (length > 18) {
          EXPECT_EQ(run_end, nullptr) << text;
          continue;
        }
        ASSERT_EQ(run_end, begin + length) << length << " " << stop << " " << tail;
        EXPECT_EQ(value, std::stoll(digits.substr(0, length))) << text;
      }
    }
    // Up to the end given, and no further.
    std::int64_t value = -1;
    const char* const begin = digits.data();
    if (length <= 18) {
      EXPECT_EQ(DecimalRunEnd(begin, begin + length, 18, value), begin + length);
      EXPECT_EQ(value, std::stoll(digits.substr(0, length)));
    }
  }
  std::int64_t value = -1;
  const std::string none = "x1234567";
  EXPECT_EQ(DecimalRunEnd(none.data(), none.data() + none.size(), 18, value), none.data());
  EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace quorbel
