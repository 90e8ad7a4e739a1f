#include "core/sizes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quorbel {
namespace {

TEST(HumanSizeTest, WritesTheLargestUnitWithOneDecimal) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1, "1 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {96'256, "94.0 KiB"},
      {1'048'524, "1023.9 KiB"},
      {1'048'525, "1.0 MiB"},  // 1023.95 KiB rounds up: the next unit
      {1'048'576, "1.0 MiB"},
      {5'452'595, "5.2 MiB"},
      {std::int64_t{3} << 30, "3.0 GiB"},
      {std::int64_t{1} << 40, "1.0 TiB"},
      {std::int64_t{1} << 50, "1.0 PiB"},
      {INT64_MAX, "8.0 EiB"},
      {-1536, "-1.5 KiB"},
      {INT64_MIN, "-8.0 EiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(HumanSize(c.bytes), c.text) << c.bytes;
}

TEST(SizeTextTest, AutoIsHumanEveryOtherUnitFollowsTheBytes) {
  const struct {
    std::int64_t bytes;
    const char* unit;
    const char* text;
  } cases[] = {
      {96'256, "auto", "94.0 KiB"}, {30, "auto", "30 B"},
      {96'256, "KB", "96256 KB"},   {30, "", "30 "},
      {30, "Auto", "30 Auto"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes, c.unit), c.text) << c.unit;
}

}  // namespace
}  // namespace quorbel
