#include "platform/textfile.h"

#include <gtest/gtest.h>

#include "platform/platform_error.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

std::string ReadAll(TextReader& reader) {
  std::string text;
  for (int c = reader.Get(); c != TextReader::kEnd; c = reader.Get()) text += static_cast<char>(c);
  return text;
}

TEST(TextReaderTest, EndsAtThePhysicalEndOrTheFirstCtrlZ) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"abc\r\n", "abc\r\n"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"ab\x1a"
       "cd\x1a",
       "ab"},
      {"\x1a"
       "abc",
       ""},
  };
  ScopedTempDir dir;
  for (const auto& c : cases) {
    WriteFile("in.txt", c.bytes);
    TextReader file("in.txt");
    EXPECT_EQ(ReadAll(file), c.text) << c.bytes;
    EXPECT_EQ(file.Get(), TextReader::kEnd);  // and stays at the end
    TextReader memory(TextReader::InMemory{}, c.bytes);
    EXPECT_EQ(ReadAll(memory), c.text) << c.bytes;
  }
}

TEST(TextReaderTest, ReadsAcrossItsBufferAndTakesBackslashesAsSeparators) {
  ScopedTempDir dir;
  std::string big(600 * 1024, 'x');
  big[300 * 1024] = 'y';
  WriteFile("sub/big.txt", big);
  TextReader reader("sub\\big.txt");
  EXPECT_EQ(reader.Peek(), 'x');
  EXPECT_EQ(ReadAll(reader), big);
  reader.Close();
  reader.Close();
}

// A tee gets exactly the bytes consumed, wherever the reading stops: in a small file, and in
// a large one, whose blocks a second thread reads ahead and passes on.
TEST(TextReaderTest, TeePassesExactlyTheBytesConsumed) {
  struct Collect final : ByteSink {
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
  };
  constexpr std::size_t kBlock = 256 * 1024;
  std::string big;
  for (std::size_t i = 0; big.size() < 11 * kBlock; ++i) big += std::to_string(i) + ' ';
  const std::string with_end = big.substr(0, 5 * kBlock + 17) + '\x1a' + "after";
  const struct {
    std::string bytes;
    std::size_t consume;  // Get()s before EndTee
    std::size_t passed;   // bytes the tee gets
  } cases[] = {
      {"small", 3, 3},
      {"small", 99, 5},
      {big, 0, 0},
      {big, 1, 1},
      {big, kBlock, kBlock},
      {big, kBlock + 1, kBlock + 1},
      {big, 7 * kBlock - 5, 7 * kBlock - 5},
      {big, big.size(), big.size()},
      {big, big.size() + 1, big.size()},
      {with_end, with_end.size(), 5 * kBlock + 17},
  };
  ScopedTempDir dir;
  for (const auto& c : cases) {
    WriteFile("in.txt", c.bytes);
    TextReader file("in.txt");
    Collect tee;
    file.StartTee(tee);
    for (std::size_t i = 0; i < c.consume; ++i) file.Get();
    file.Peek();  // looking ahead passes nothing
    file.EndTee();
    EXPECT_EQ(tee.text, c.bytes.substr(0, c.passed)) << c.bytes.size() << " " << c.consume;
    EXPECT_EQ(file.Get(), TextReader::kEnd);  // the text ends where the tee did
    file.Close();
  }
}

TEST(TextReaderTest, AFailingTeeFailsTheReading) {
  struct Failing final : ByteSink {
    void Write(std::string_view) override {
      throw PlatformError(PlatformError::Kind::kInputOutput, "echo", "No space left on device");
    }
  };
  ScopedTempDir dir;
  for (const std::size_t size : {std::size_t{100}, std::size_t{3 << 20}}) {
    WriteFile("in.txt", std::string(size, 'x'));
    TextReader file("in.txt");
    Failing tee;
    file.StartTee(tee);
    EXPECT_THROW(
        {
          for (int c = file.Get(); c != TextReader::kEnd; c = file.Get()) {
          }
          file.EndTee();
        },
        PlatformError)
        << size;
  }
}

TEST(TextFileTest, FailuresNameTheFileAsTypedWithTheSystemsMessage) {
  ScopedTempDir dir;
  try {
    TextReader reader("none\\input.txt");
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "none\\input.txt: No such file or directory");
    EXPECT_EQ(e.kind(), PlatformError::Kind::kInputOutput);
  }
  try {
    TextWriter writer("nodir/out.wrl");
    FAIL();
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "nodir/out.wrl: No such file or directory");
  }
}

TEST(TextWriterTest, WritesBytesAndCrLfThroughItsBuffer) {
  ScopedTempDir dir;
  std::string big(3 * 1024 * 1024 + 7, 'z');
  {
    TextWriter writer("out.txt");
    writer.Write("a");
    writer.NewLine();
    writer.Put('\0');
    writer.Write(big);
    writer.Close();
  }
  EXPECT_EQ(ReadFile("out.txt"), std::string("a\r\n\0", 4) + big);

  WriteFile("old.txt", "old contents");
  TextWriter replace("old.txt");
  replace.Write("new");
  replace.Close();
  EXPECT_EQ(ReadFile("old.txt"), "new");

  std::string memory;
  TextWriter to_memory(&memory);
  to_memory.Write(big);
  to_memory.Close();
  EXPECT_EQ(memory, big);
}

TEST(TextWriterTest, AFullDiskIsAnInputOutputError) {
  TextWriter writer("/dev/full");
  writer.Write("x");
  EXPECT_THROW(writer.Close(), PlatformError);
}

}  // namespace
}  // namespace quorbel
