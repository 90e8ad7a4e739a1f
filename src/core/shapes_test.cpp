#include "core/shapes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace quorbel {
namespace {

std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(QUORBEL_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The numbers after the first `item` in `text`.
std::vector<float> NumbersAfter(const std::string& text, const std::string& item, int count) {
  std::smatch found;
  std::string pattern = item;
  for (int k = 0; k < count; ++k) pattern += "\\s+([-0-9.]+)";
  if (!std::regex_search(text, found, std::regex(pattern))) return {};
  std::vector<float> numbers;
  for (int k = 1; k <= count; ++k) numbers.push_back(std::stof(found[k].str()));
  return numbers;
}

// The view draws and the first view frames the shapes as the shipped files have them.
TEST(ShapesTest, FactsAreThoseOfTheShippedFiles) {
  const std::string sphere = DataFile("Node/sphere.inc");
  EXPECT_EQ(NumbersAfter(sphere, "radius", 1), std::vector<float>{shapes::kSphereRadius});
  EXPECT_EQ(NumbersAfter(sphere, "diffuseColor", 3),
            (std::vector<float>{shapes::kDirectoryColor[0], shapes::kDirectoryColor[1],
                                shapes::kDirectoryColor[2]}));
  const float side = 2 * shapes::kBoxHalfSide;
  EXPECT_EQ(NumbersAfter(DataFile("Node/box.inc"), "size", 3),
            (std::vector<float>{side, side, side}));
  EXPECT_EQ(NumbersAfter(DataFile("Bckgrnd/bckgrnd1.inc"), "skyColor \\[", 3),
            (std::vector<float>{shapes::kSkyColor[0], shapes::kSkyColor[1], shapes::kSkyColor[2]}));
}

}  // namespace
}  // namespace quorbel
