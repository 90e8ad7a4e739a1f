#include "reader/line_end_echo.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/textfile.h"

namespace quorbel {
namespace {

// The echo as defined: byte by byte, every line end (CR LF, CR or LF) written as CR LF.
std::string EchoByByte(const std::string& raw) {
  std::string echo;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' || raw[i] == '\n') {
      echo += "\r\n";
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      echo += raw[i];
    }
  }
  return echo;
}

constexpr LineEndEcho::Steps kEverySteps[] = {
    LineEndEcho::Steps::kWidest, LineEndEcho::Steps::kSixteen, LineEndEcho::Steps::kOne};

std::string EchoInPieces(const std::string& raw, std::size_t piece, LineEndEcho::Steps steps) {
  std::string echo;
  {
    TextWriter out(&echo);
    LineEndEcho line_ends(out, steps);
    for (std::size_t at = 0; at < raw.size(); at += piece) line_ends.Write(raw.substr(at, piece));
    out.Close();
  }
  return echo;
}

// Line ends of every kind at every place of the sixteen-byte steps, and across the ends of
// the pieces the text comes in: a CR LF split between two pieces is one line end.
TEST(LineEndEchoTest, EveryLineEndBecomesCrLfWhateverThePieces) {
  const std::string ends[] = {"\n", "\r\n", "\r", "\n\n", "\r\r", "\n\r", "\r\n\r\n", "\r\r\n"};
  for (const std::string& line_end : ends) {
    for (std::size_t at = 0; at < 70; ++at) {
      std::string raw(100, 'x');
      for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>('a' + i % 26);
      raw.insert(at, line_end);
      raw.insert(std::min(raw.size(), at + 17), line_end);  // and one a step later
      const std::string expected = EchoByByte(raw);
      for (const LineEndEcho::Steps steps : kEverySteps) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{16},
                                  std::size_t{17}, std::size_t{31}, raw.size()}) {
          EXPECT_EQ(EchoInPieces(raw, piece, steps), expected)
              << "line end " << line_end.size() << " at " << at << " pieces " << piece << " steps "
              << static_cast<int>(steps);
        }
      }
    }
  }
}

// A text of many lines, larger than what the echo stages at a time, with every kind of line
// end mixed in; and a text that is all line ends.
TEST(LineEndEchoTest, LargeTextsEchoAsTheirBytes) {
  std::string mixed;
  for (int i = 0; mixed.size() < 100'000; ++i) {
    mixed += "    { file_" + std::to_string(i) + ".txt , #" + std::to_string(i * 7919) + " }";
    mixed += i % 97 == 0 ? "\r" : i % 89 == 0 ? "\r\n" : "\n";
  }
  const std::string all_ends = std::string(40'000, '\n') + std::string(40'000, '\r');
  const std::string* const texts[] = {&mixed, &all_ends};
  for (const std::string* raw : texts) {
    const std::string expected = EchoByByte(*raw);
    for (const LineEndEcho::Steps steps : kEverySteps) {
      for (std::size_t piece : {std::size_t{4099}, std::size_t{65536}, raw->size()}) {
        EXPECT_EQ(EchoInPieces(*raw, piece, steps), expected)
            << piece << " steps " << static_cast<int>(steps);
      }
    }
  }
}

}  // namespace
}  // namespace quorbel
