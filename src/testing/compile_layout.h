// The four formulas of a named layout, compiled, for tests of the layout.
#ifndef QUORBEL_TESTING_COMPILE_LAYOUT_H_
#define QUORBEL_TESTING_COMPILE_LAYOUT_H_

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "calc/calc.h"
#include "layout/formulas.h"
#include "layout/layouts.h"

namespace quorbel::testing_support {

/// Every formula of `layout` must compile; a test fails naming the layout and the formula.
inline FormulaSet CompileLayout(const NamedLayout& layout) {
  FormulaSet formulas{};
  const std::array<bool, 4> compiled = CompileFormulas(
      {layout.ScaleText, layout.TransXText, layout.TransYText, layout.TransZText}, formulas);
  for (std::size_t k = 0; k < compiled.size(); ++k) {
    EXPECT_TRUE(compiled[k]) << layout.Name << " " << FormulaName[k];
  }
  return formulas;
}

}  // namespace quorbel::testing_support

#endif  // QUORBEL_TESTING_COMPILE_LAYOUT_H_
