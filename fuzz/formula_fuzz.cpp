// Fuzzes the formula compiler and evaluator. Bytes 0-11 are the parameters #1, #2 and #3 as
// three int32 (missing bytes are 0), byte 12 picks the formula slot, the rest is the formula;
// #4 to #8 are made from the same bytes (SizesOf). Compiling is deterministic and blind
// to blanks; the calculator takes a text as correct exactly when the reference reading of
// formula_reference.cpp does, and gives its value (to the bit where that is defined) or its
// overflow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/calc.h"
#include "core/Konstant.h"
#include "formula_reference.h"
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

// #4, a share from 0 to 1, from #3's bits; #5, a size up to 2^63 - 1, from #1's and #2's; #6
// and #7, shares from #2's and #1's bits; #8, 0 or 1 by #3's lowest bit.
NodeSizes SizesOf(const std::int32_t p[3]) {
  NodeSizes sizes;
  sizes.Share = static_cast<double>(static_cast<std::uint32_t>(p[2])) / UINT32_MAX;
  sizes.Bytes = static_cast<std::int64_t>((std::uint64_t{static_cast<std::uint32_t>(p[0])} << 31) ^
                                          static_cast<std::uint32_t>(p[1]));
  sizes.Before = static_cast<double>(static_cast<std::uint32_t>(p[1])) / UINT32_MAX;
  sizes.RootShare = static_cast<double>(static_cast<std::uint32_t>(p[0])) / UINT32_MAX;
  sizes.File = static_cast<double>(static_cast<std::uint32_t>(p[2]) & 1);
  return sizes;
}

int TokenCount(const TCompiledExpr& expr) {
  int n = 0;
  while (expr.Codes[n] != kEndCode) ++n;
  return n;
}

std::string Bits(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", v, v);
  return text;
}

// The value of the formula, or nothing after an overflow; throws nothing else.
bool Evaluate(const FormulaSet& formulas, int k, const std::int32_t p[3], double& value) {
  try {
    value = EvalExpr(formulas, k, p[0], p[1], p[2], SizesOf(p));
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
  const NodeSizes sizes = SizesOf(p);
  const double params[kParameters] = {static_cast<double>(p[0]), static_cast<double>(p[1]),
                                      static_cast<double>(p[2]),  sizes.Share,
                                      static_cast<double>(sizes.Bytes), sizes.Before,
                                      sizes.RootShare, sizes.File};
  const ReferenceValue ref = ReferenceFormula(original, params);
  Check(ok1 == (ref.kind != ReferenceValue::Kind::kNotCorrect),
        ok1 ? "a formula the language refuses compiled" : "a correct formula was refused");
  if (!ok1) return 0;
  Check(TokenCount(first[static_cast<std::size_t>(k)]) == ref.tokens,
        "the record holds " + std::to_string(TokenCount(first[static_cast<std::size_t>(k)])) +
            " tokens, the formula " + std::to_string(ref.tokens));

  double v1 = 0;
  double v2 = 0;
  const bool finite1 = Evaluate(first, k, p, v1);
  const bool finite2 = Evaluate(first, k, p, v2);
  Check(finite1 == finite2, "evaluating twice: once an overflow, once a value");
  if (!finite1) {
    Check(ref.kind == ReferenceValue::Kind::kOverflow ||
              ref.kind == ReferenceValue::Kind::kUndecided,
          "an overflow where the formula's value is " + Bits(ref.value));
    return 0;
  }
  Check(std::isfinite(v1), "a value that is not finite came back without an overflow");
  std::uint64_t b1 = 0;
  std::uint64_t b2 = 0;
  std::memcpy(&b1, &v1, sizeof b1);
  std::memcpy(&b2, &v2, sizeof b2);
  Check(b1 == b2, "evaluating twice gave different bits");

  switch (ref.kind) {
    case ReferenceValue::Kind::kOverflow:
      Fail("the value " + Bits(v1) + " came back where the formula overflows");
    case ReferenceValue::Kind::kValue:
      if (ref.error == 0) {
        std::uint64_t expected = 0;
        std::memcpy(&expected, &ref.value, sizeof expected);
        Check(b1 == expected, "the value is " + Bits(v1) + ", not " + Bits(ref.value));
      } else {
        Check(std::fabs(v1 - ref.value) <= ref.error, "the value is " + Bits(v1) + ", not " +
                                                          Bits(ref.value) + " within " +
                                                          Bits(ref.error));
      }
      break;
    default:
      break;
  }
  return 0;
}
