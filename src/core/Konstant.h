// Constants shared by the modules.
#ifndef QUORBEL_CORE_KONSTANT_H_
#define QUORBEL_CORE_KONSTANT_H_

#include <cstdint>

namespace quorbel {

/// Node kinds of TNode::Kind.
constexpr std::uint8_t kDirectory = 0;
constexpr std::uint8_t kFile = 1;

/// A compiled formula holds at most this many tokens, then the end code.
constexpr int kMaxTokens = 80;
constexpr int kEndCode = 100;

/// The four formulas' names in messages, by their index: 0 scale (Settings.ScaleText), then
/// the X, Y and Z translations.
inline constexpr const char* FormulaName[4] = {"SCALE", "X translation", "Y translation",
                                               "Z translation"};

/// Sizes and directory totals saturate here instead of wrapping.
constexpr std::int64_t kMaxSize = INT64_MAX;

/// The echo of the description that every run leaves in the working directory.
constexpr const char* kEchoFileName = "debug.txt";

constexpr const char* kProductName = "Quorbel";
constexpr const char* kVersionText = QUORBEL_VERSION;  // set once, by project() in CMakeLists.txt

}  // namespace quorbel

#endif  // QUORBEL_CORE_KONSTANT_H_
