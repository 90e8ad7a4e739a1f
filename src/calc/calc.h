// The formula language: a compiler from text to token lists, and their evaluator.
#ifndef QUORBEL_CALC_CALC_H_
#define QUORBEL_CALC_CALC_H_

#include <array>
#include <cstdint>
#include <string>

#include "core/types.h"

namespace quorbel {

/// The four formulas of a world, by index: 0 scale, 1 X, 2 Y, 3 Z translation.
using TCompiledFormulas = std::array<TCompiledExpr, 4>;

/// The formulas' names in messages, by the same index.
inline constexpr const char* FormulaName[4] = {"SCALE", "X translation", "Y translation",
                                               "Z translation"};

/// Compiles `text` into `expr`; `ok` tells whether it is a correct formula. `text` comes back
/// without its blanks.
void CompileExpr(TCompiledExpr& expr, std::string& text, bool& ok);

/// The value of formula `k` of `formulas` for the parameters #1, #2, #3. The formula must
/// have compiled correctly. An operation whose result is not finite throws
/// PlatformError::Overflow naming FormulaName[k].
double EvalExpr(const TCompiledFormulas& formulas, int k, std::int32_t p1, std::int32_t p2,
                std::int32_t p3);

}  // namespace quorbel

#endif  // QUORBEL_CALC_CALC_H_
