#include "writer/handy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "writer/real_text_cases.h"
#include "writer/writer_test_support.h"

namespace quorbel {
namespace {

using testing_support::WriteFile;
using writer_testing::ReportTexts;
using writer_testing::ScopedDataDir;
using writer_testing::ScratchDir;

using real_text_cases::kRealCases;
using real_text_cases::RealCase;

TEST(RealTextTest, Table) {
  for (const RealCase& c : kRealCases) {
    EXPECT_EQ(RealText(c.x, c.decimals), c.text) << c.name;
    EXPECT_EQ(internal::RealTextByDigits(c.x, c.decimals), c.text) << c.name;
  }
}

TEST(RealTextTest, DecimalsAbove216ActAs216) {
  std::string expected = "0." + std::string(216, '0');
  EXPECT_EQ(RealText(0, 216), expected);
  EXPECT_EQ(RealText(0, 255), expected);
  EXPECT_EQ(RealText(-0.5, 255), "-0.5" + std::string(215, '0'));
}

// The fast paths must give exactly what the first stage's digits give, over values of every
// magnitude and the binary fractions whose decimal forms end in ties.
TEST(RealTextTest, FastPathsAgreeWithDigits) {
  std::mt19937_64 random(20240601);
  std::uniform_real_distribution<double> exponent(-25, 40);
  std::uniform_int_distribution<int> decimals(0, 20);
  for (int n = 0; n < 300000; ++n) {
    double x = std::pow(10.0, exponent(random)) * (random() % 2 == 0 ? 1 : -1);
    int d = decimals(random);
    ASSERT_EQ(RealText(x, d), internal::RealTextByDigits(x, d)) << x << " with " << d;
  }
  for (int shift = 1; shift <= 60; ++shift) {
    for (std::int64_t m = 1; m < 400; ++m) {
      double x = std::ldexp(static_cast<double>(m), -shift) + static_cast<double>(m % 7);
      for (int d = 0; d <= 18; ++d) {
        ASSERT_EQ(RealText(x, d), internal::RealTextByDigits(x, d)) << x << " with " << d;
      }
    }
  }
}

// What a reader of the world takes from the text: the rounded number, also in exponent form
// and where two significant digits round past the largest double.
TEST(AsWrittenTest, ReadsBackTheText) {
  struct Case {
    double x;
    int decimals;
    double read;
  };
  const Case cases[] = {
      {0.5, 0, 1},          {0.49999, 0, 0},   {-0.25, 1, -0.3},  {1.23456, 2, 1.23},
      {-0.004, 2, -0.0},    {1e300, 2, 1e300}, {-3e200, 0, -3e200},
      {1.79e308, 2, HUGE_VAL}, {-1.79e308, 2, -HUGE_VAL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsWritten(c.x, c.decimals), c.read) << c.x << " with " << c.decimals;
  }
  EXPECT_TRUE(std::signbit(AsWritten(-0.004, 2)));
}

TEST(SpacesTest, CountsDownToNothing) {
  EXPECT_EQ(Spaces(6), "      ");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-3), "");
}

struct CopyCase {
  const char* name;
  std::string file;
  std::string copied;
};

TEST(CopyIncludeTest, LineEnds) {
  const CopyCase cases[] = {
      {"crlf_is_byte_for_byte", "a b\r\n\r\nc\r\n", "a b\r\n\r\nc\r\n"},
      {"lone_lf_belongs_to_line", "one\ntwo\r\n", "one\ntwo\r\n"},
      {"lone_cr_ends_line", "one\rtwo\r\n", "one\r\ntwo\r\n"},
      {"cr_cr_lf_is_two_lines", "a\r\r\nb\r\n", "a\r\n\r\nb\r\n"},
      {"last_line_gets_end", "last", "last\r\n"},
      {"lf_at_end_then_end", "a\n", "a\n\r\n"},
      {"empty_file", "", ""},
      {"ctrl_z_ends_file",
       "a\r\nb\x1a"
       "c\r\n",
       "a\r\nb\r\n"},
      {"ctrl_z_after_line_end", "a\r\n\x1a\r\nrest", "a\r\n"},
      {"long_line", std::string(300000, 'x'), std::string(300000, 'x') + "\r\n"},
  };
  ScratchDir dir;
  for (const CopyCase& c : cases) {
    WriteFile(dir.path() / "Inc" / "case.inc", c.file);
    std::string out;
    TextWriter target(&out);
    RecordingReporter reporter;
    EXPECT_TRUE(CopyInclude("Inc\\case.inc", target, reporter)) << c.name;
    target.Close();
    EXPECT_EQ(out, c.copied) << c.name;
    EXPECT_TRUE(reporter.reports.empty()) << c.name;
  }
}

TEST(CopyIncludeTest, MissingFileIsReportedAsTyped) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "Bckgrnd" / "folder.inc");
  for (const char* name : {"Bckgrnd\\none.inc", "Bckgrnd\\folder.inc", ""}) {
    std::string out;
    TextWriter target(&out);
    RecordingReporter reporter;
    EXPECT_FALSE(CopyInclude(name, target, reporter)) << name;
    target.Close();
    EXPECT_EQ(out, "") << name;
    EXPECT_EQ(ReportTexts(reporter.reports),
              (std::vector<std::string>{std::string(name) + " does not exist.||bkCancel"}))
        << name;
  }
}

TEST(CopyIncludeTest, FallsBackToDataFolder) {
  ScratchDir dir;
  WriteFile(dir.path() / "data" / "Node" / "shipped.inc", "SHIPPED\r\n");
  ScopedDataDir data_dir((dir.path() / "data").string());
  std::string out;
  TextWriter target(&out);
  RecordingReporter reporter;
  EXPECT_TRUE(CopyInclude("Node\\shipped.inc", target, reporter));
  target.Close();
  EXPECT_EQ(out, "SHIPPED\r\n");
}

}  // namespace
}  // namespace quorbel
