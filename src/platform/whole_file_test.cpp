#include "platform/whole_file.h"

#include <gtest/gtest.h>

#include "platform/platform_error.h"
#include "testing/expect_throw.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

using testing_support::ExpectThrowText;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

TEST(ReadWholeFileTest, GivesEveryByteAByte26AndZeroToo) {
  const std::string cases[] = {
      "", "abc\r\n", std::string("\0asm\x1a\xff rest", 10),
      std::string(300 * 1024, '\x1a'),  // beyond one block
  };
  ScopedTempDir dir;
  for (const std::string& bytes : cases) {
    WriteFile("in.bin", bytes);
    EXPECT_EQ(ReadWholeFile("in.bin"), bytes) << bytes.size() << " bytes";
  }
}

TEST(ReadWholeFileTest, NamesTheFileItCannotRead) {
  ScopedTempDir dir;
  ExpectThrowText<PlatformError>([] { ReadWholeFile("missing.bin"); },
                                 "missing.bin: No such file or directory");
  ExpectThrowText<PlatformError>([] { ReadWholeFile("."); }, ".: Is a directory");
}

}  // namespace
}  // namespace quorbel
