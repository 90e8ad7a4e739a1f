// A second reading of the formula language, for formula_fuzz to hold the calculator to. It
// shares nothing with src/calc: its own token reader, its own precedence by recursive descent
// over a tree of operations instead of the calculator's lists, and an error bound carried
// with every value, so that it can tell a wrong answer from a difference in the last bit of
// a sine.
#ifndef QUORBEL_FUZZ_FORMULA_REFERENCE_H_
#define QUORBEL_FUZZ_FORMULA_REFERENCE_H_

#include <string_view>

namespace quorbel::fuzz {

struct ReferenceValue {
  enum class Kind {
    kNotCorrect,  // the text is not a correct formula
    kValue,       // the formula's value is `value`, within `error`
    kOverflow,    // some operation's result lies beyond the range of a double
    kUndecided,   // a guard or the overflow depends on bits that the error bound leaves open
  };
  Kind kind = Kind::kNotCorrect;
  double value = 0;
  // 0: the calculator must give exactly `value`, the same bits. Else the calculator's value
  // lies within this distance of `value`.
  double error = 0;
  int tokens = 0;  // of a correct formula
};

/// The parameters a formula reads: #1 to #8.
inline constexpr int kParameters = 8;

/// The value of the formula `text` (blanks included, as typed) for the parameters #1 to #8.
ReferenceValue ReferenceFormula(std::string_view text, const double (&params)[kParameters]);

}  // namespace quorbel::fuzz

#endif  // QUORBEL_FUZZ_FORMULA_REFERENCE_H_
