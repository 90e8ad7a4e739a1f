// The formula language: a compiler from text to token lists, and their evaluator.
#ifndef QUORBEL_CALC_CALC_H_
#define QUORBEL_CALC_CALC_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace quorbel {

/// The four formulas of a world, by index: 0 scale, 1 X, 2 Y, 3 Z translation (FormulaName).
using FormulaSet = std::array<TCompiledExpr, 4>;

/// The highest token code: #8.
inline constexpr int kLastTokenCode = 28;

/// #4 to #8 of the node a formula is evaluated for:
/// - #4 `Share`: its share of its directory's subtree size (0 to 1; 1 for the root);
/// - #5 `Bytes`: its own subtree size in bytes (a file's size, 0 for a file without one; a
///   directory's total);
/// - #6 `Before`: the share of its directory's size held by the siblings listed before it
///   (0 for the first child and for the root), so that #6 to #6 + #4 is the node's slice of
///   its directory, the slices of all the children lying end to end from 0 to 1;
/// - #7 `RootShare`: its share of the whole tree, its #4 times its directory's #7 (1 for the
///   root), so that entries of different directories can be compared;
/// - #8 `File`: the share of its size that it holds itself rather than through entries of its
///   own: 1 for a file, 0 for a directory, so that a directory's shape need not show again
///   the bytes that the shapes of its entries show.
/// A directory whose size is 0 gives each child an equal share, and so an equal slice.
struct NodeSizes {
  double Share = 1;
  std::int64_t Bytes = 0;
  double Before = 0;
  double RootShare = 1;
  double File = 1;
};

/// Compiles `text` into `expr`; `ok` tells whether it is a correct formula. `text` comes back
/// without its blanks. A formula of more than kMaxTokens tokens, or with a number beyond the
/// range of a double, is not correct; a number too small for one reads as 0. Whether correct
/// or not, the tokens read are followed by kEndCode.
void CompileExpr(TCompiledExpr& expr, std::string& text, bool& ok);

/// Whether `expr` reads any of #4 to #8. Only such a formula can give two nodes of the same level,
/// child count and index different values, so only its values must not be shared by those.
bool UsesNodeParameters(const TCompiledExpr& expr);

/// The results of the costly steps of formulas, the functions and "^", kept by their
/// arguments. Each is a long-double exp, log, sin or cos, or two, and the same arguments give
/// the same result to the bit: a value met again costs a look-up. The formulas of a layout meet
/// them again and again: a level's factor exp(0-0.36*#1) at every node of the level, an
/// index's #3^0.5 in every directory, a share's root in Y and once more in Z. Not for two
/// threads at once.
class FunctionMemo {
 public:
  FunctionMemo();
  /// The result kept for step `code` of `a` and `b` (a function's argument and a logarithm's
  /// base; a power's base and exponent), or null.
  const double* Find(int code, double a, double b) const;
  void Keep(int code, double a, double b, double result);

 private:
  struct Slot {
    std::uint64_t a, b;  // the arguments' bits, so that -0 and 0 stay apart
    double result;
    std::int32_t code;  // -1: empty
  };
  static constexpr std::size_t kSlots = 16384;
  static std::size_t SlotOf(int code, std::uint64_t a, std::uint64_t b);
  std::vector<Slot> slots_;
};

/// The value of formula `k` (0 to 3) of `formulas` for the parameters #1, #2, #3 and the node's
/// `sizes` (#4 to #8). The formula must have compiled correctly. Guarded operations (a division
/// by 0, a power of a base that is not positive, a logarithm of a number that is not positive,
/// ...) only shape the value; an operation whose result is not finite throws
/// PlatformError::Overflow naming FormulaName[k]. Allocates nothing. With `memo`, the costly
/// steps are looked up there first and kept there: the same value, sooner.
double EvalExpr(const FormulaSet& formulas, int k, std::int32_t p1, std::int32_t p2,
                std::int32_t p3, const NodeSizes& sizes, FunctionMemo* memo = nullptr);
/// The same for a node of NodeSizes{}: for callers whose formulas read none of #4 to #8.
double EvalExpr(const FormulaSet& formulas, int k, std::int32_t p1, std::int32_t p2,
                std::int32_t p3);

}  // namespace quorbel

#endif  // QUORBEL_CALC_CALC_H_
