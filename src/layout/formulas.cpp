#include "layout/formulas.h"

#include <cstddef>
#include <string>

namespace quorbel {

FormulaTexts FormulaTextsOf(const TGenSettings& Settings) {
  return {Settings.ScaleText, Settings.TransXText, Settings.TransYText, Settings.TransZText};
}

std::array<bool, 4> CompileFormulas(const FormulaTexts& texts, FormulaSet& formulas) {
  std::array<bool, 4> compiled{};
  for (std::size_t k = 0; k < texts.size(); ++k) {
    std::string text(texts[k]);  // the compiler strips the blanks of its own copy
    bool ok = false;
    CompileExpr(formulas[k], text, ok);
    compiled[k] = ok;
  }
  return compiled;
}

std::string FaultyFormulaText(std::size_t k) {
  return std::string("Function ") + FormulaName[k] + " is not correct.";
}

}  // namespace quorbel
