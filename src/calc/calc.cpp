#include "calc/calc.h"

namespace quorbel {

// Placeholder until the compiler lands.
void CompileExpr(TCompiledExpr& expr, std::string&, bool& ok) {
  expr.Codes[0] = kEndCode;
  ok = true;
}

double EvalExpr(const TCompiledFormulas&, int, std::int32_t, std::int32_t, std::int32_t) {
  return 0;
}

}  // namespace quorbel
