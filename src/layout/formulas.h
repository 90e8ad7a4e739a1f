// The four formulas of a layout, from their texts to what Placement evaluates: the one place
// that compiles them, for the world writer, the 3D view and the tests alike.
#ifndef QUORBEL_LAYOUT_FORMULAS_H_
#define QUORBEL_LAYOUT_FORMULAS_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "calc/calc.h"
#include "core/types.h"

namespace quorbel {

/// The texts in the order of a FormulaSet: the scale, then the X, Y and Z translations.
using FormulaTexts = std::array<std::string_view, 4>;

/// The four formulas of `Settings`; they stay valid while `Settings` does.
FormulaTexts FormulaTextsOf(const TGenSettings& Settings);

/// Compiles each of `texts` into `formulas` and says which ones are formulas; FormulaName
/// names the others. A formula that is not correct leaves its entry unusable.
std::array<bool, 4> CompileFormulas(const FormulaTexts& texts, FormulaSet& formulas);

/// What the run and the 3D view say of formula `k` (by FormulaName) that is not correct.
std::string FaultyFormulaText(std::size_t k);

/// Whether every one of `compiled` is a formula.
inline bool AllCompiled(const std::array<bool, 4>& compiled) {
  return compiled[0] && compiled[1] && compiled[2] && compiled[3];
}

}  // namespace quorbel

#endif  // QUORBEL_LAYOUT_FORMULAS_H_
