// The formula language: a compiler from text to token lists, and their evaluator.
#ifndef QUORBEL_CALC_CALC_H_
#define QUORBEL_CALC_CALC_H_

#include <array>
#include <cstdint>
#include <string>

#include "core/types.h"

namespace quorbel {

/// The four formulas of a world, by index: 0 scale, 1 X, 2 Y, 3 Z translation (FormulaName).
using FormulaSet = std::array<TCompiledExpr, 4>;

/// The highest token code: #5.
inline constexpr int kLastTokenCode = 25;

/// #4 and #5 of the node a formula is evaluated for: its share of its directory's subtree
/// size (0 to 1; 1 for the root) and its own subtree size in bytes (a file's size, 0 for a
/// file without one; a directory's total).
struct NodeSizes {
  double Share = 1;
  std::int64_t Bytes = 0;
};

/// Compiles `text` into `expr`; `ok` tells whether it is a correct formula. `text` comes back
/// without its blanks. A formula of more than kMaxTokens tokens, or with a number beyond the
/// range of a double, is not correct; a number too small for one reads as 0. Whether correct
/// or not, the tokens read are followed by kEndCode.
void CompileExpr(TCompiledExpr& expr, std::string& text, bool& ok);

/// Whether `expr` reads #4 or #5. Only such a formula can give two nodes of the same level,
/// child count and index different values, so only its values must not be shared by those.
bool UsesNodeParameters(const TCompiledExpr& expr);

/// The value of formula `k` (0 to 3) of `formulas` for the parameters #1, #2, #3 and the node's
/// `sizes` (#4, #5). The formula must have compiled correctly. Guarded operations (a division
/// by 0, a power of a base that is not positive, a logarithm of a number that is not positive,
/// ...) only shape the value; an operation whose result is not finite throws
/// PlatformError::Overflow naming FormulaName[k]. Allocates nothing.
double EvalExpr(const FormulaSet& formulas, int k, std::int32_t p1, std::int32_t p2,
                std::int32_t p3, const NodeSizes& sizes);
/// The same for a node of NodeSizes{}: for callers whose formulas read no #4 and no #5.
double EvalExpr(const FormulaSet& formulas, int k, std::int32_t p1, std::int32_t p2,
                std::int32_t p3);

}  // namespace quorbel

#endif  // QUORBEL_CALC_CALC_H_
