// Fuzzes the formula compiler and evaluator. Bytes 0-11 are the parameters #1, #2 and #3 as
// three int32 (missing bytes are 0), byte 12 picks the formula slot, the rest is the formula.
// Compiling is deterministic and blind to blanks; a correct formula evaluates to a finite
// value, the same bits every time, or to the floating-point overflow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "calc/calc.h"
#include "core/Konstant.h"
#include "fuzz_check.h"
#include "platform/platform_error.h"

namespace quorbel::fuzz {
namespace {

bool SameRecord(const TCompiledExpr& a, const TCompiledExpr& b) {
  return std::memcmp(a.Codes, b.Codes, sizeof a.Codes) == 0 &&
         std::memcmp(a.Values, b.Values, sizeof a.Values) == 0;
}

// Every record, correct or not, is a run of token codes closed by the end code in reach.
void CheckClosed(const TCompiledExpr& expr) {
  for (int i = 0; i <= kMaxTokens; ++i) {
    const std::int32_t code = expr.Codes[i];
    if (code == kEndCode) return;
    Check(code >= 1 && code <= kLastTokenCode,
          "token code " + std::to_string(code) + " at " + std::to_string(i));
  }
  Fail("no end code within kMaxTokens + 1 codes");
}

// The value of the formula, or nothing after an overflow; throws nothing else.
bool Evaluate(const FormulaSet& formulas, int k, const std::int32_t p[3], double& value) {
  try {
    value = EvalExpr(formulas, k, p[0], p[1], p[2]);
  } catch (const PlatformError& e) {
    Check(e.kind() == PlatformError::Kind::kFloatingPoint,
          std::string("evaluation failed with ") + e.what());
    return false;
  }
  return true;
}

}  // namespace
}  // namespace quorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorbel;
  using namespace quorbel::fuzz;
  std::int32_t p[3] = {0, 0, 0};
  std::memcpy(p, data, size < sizeof p ? size : sizeof p);
  const int k = size > 12 ? data[12] % 4 : 0;
  const std::string original =
      size > 13 ? std::string(reinterpret_cast<const char*>(data) + 13, size - 13) : std::string();

  FormulaSet first{};
  FormulaSet second{};
  FormulaSet third{};
  std::string text1 = original;
  std::string text2 = original;
  bool ok1 = false;
  bool ok2 = false;
  bool ok3 = false;
  CompileExpr(first[static_cast<std::size_t>(k)], text1, ok1);
  CompileExpr(second[static_cast<std::size_t>(k)], text2, ok2);
  Check(ok1 == ok2 && text1 == text2, "compiling twice gave different results");
  Check(SameRecord(first[static_cast<std::size_t>(k)], second[static_cast<std::size_t>(k)]),
        "compiling twice gave different codes or values");
  Check(text1.find(' ') == std::string::npos, "the compiled text still holds a blank");
  // The text without its blanks compiles to the same record.
  std::string text3 = text1;
  CompileExpr(third[static_cast<std::size_t>(k)], text3, ok3);
  Check(ok3 == ok1 && text3 == text1, "the text without blanks compiles differently");
  Check(SameRecord(first[static_cast<std::size_t>(k)], third[static_cast<std::size_t>(k)]),
        "the text without blanks gives different codes or values");
  CheckClosed(first[static_cast<std::size_t>(k)]);
  if (!ok1) return 0;

  double v1 = 0;
  double v2 = 0;
  const bool finite1 = Evaluate(first, k, p, v1);
  const bool finite2 = Evaluate(first, k, p, v2);
  Check(finite1 == finite2, "evaluating twice: once an overflow, once a value");
  if (!finite1) return 0;
  Check(std::isfinite(v1), "a value that is not finite came back without an overflow");
  std::uint64_t b1 = 0;
  std::uint64_t b2 = 0;
  std::memcpy(&b1, &v1, sizeof b1);
  std::memcpy(&b2, &v2, sizeof b2);
  Check(b1 == b2, "evaluating twice gave different bits");
  return 0;
}
