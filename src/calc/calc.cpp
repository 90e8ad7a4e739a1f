#include "calc/calc.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/platform_error.h"

namespace quorbel {

namespace {

// Token codes. 1-5 are operators, 6-18 open a group (6-17 apply a function to it), 19 closes
// one, 20-28 are operands. The node's sizes came last, so that every older formula keeps its
// codes.
constexpr int kPlus = 1;
constexpr int kMinus = 2;
constexpr int kTimes = 3;
constexpr int kDivide = 4;
constexpr int kPower = 5;
constexpr int kSin = 6;
constexpr int kCos = 7;
constexpr int kTan = 8;
constexpr int kCtg = 9;
constexpr int kSinh = 10;
constexpr int kCosh = 11;
constexpr int kTanh = 12;
constexpr int kCtgh = 13;
constexpr int kExp = 14;
constexpr int kLn = 15;
constexpr int kLg = 16;
constexpr int kLog = 17;
constexpr int kOpen = 18;
constexpr int kClose = 19;
constexpr int kNumber = 20;
constexpr int kParam1 = 21;
constexpr int kParam2 = 22;
constexpr int kParam3 = 23;
constexpr int kParam4 = 24;
constexpr int kParam5 = 25;
constexpr int kParam6 = 26;
constexpr int kParam7 = 27;
constexpr int kParam8 = 28;
static_assert(kParam8 == kLastTokenCode);
// The evaluator reads parameter c at c - kParam1.
static_assert(kParam2 == kParam1 + 1 && kParam3 == kParam1 + 2 && kParam4 == kParam1 + 3 &&
              kParam5 == kParam1 + 4 && kParam6 == kParam1 + 5 && kParam7 == kParam1 + 6 &&
              kParam8 == kParam1 + 7);

// Token texts by code, tried in this order. The fillers at 0 and 20 are never tried: code 20
// is the number, read by its own syntax.
constexpr std::string_view TokenTable[] = {
    "qwertyu", "+",     "-",     "*",     "/",    "^",   "sin(", "cos(", "tan(", "ctg(",
    "sinh(",   "cosh(", "tanh(", "ctgh(", "exp(", "ln(", "lg(",  "log",  "(",    ")",
    "qwertyu", "#1",    "#2",    "#3",    "#4",   "#5",  "#6",   "#7",   "#8"};
static_assert(std::size(TokenTable) == kLastTokenCode + 1);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of `c` as a digit in `radix` (10 or 16), or -1.
int DigitValue(char c, int radix) {
  if (IsDigit(c)) return c - '0';
  if (radix == 16) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  }
  return -1;
}

bool StartsWithAt(std::string_view text, std::size_t p, std::string_view token) {
  return text.substr(p, token.size()) == token;
}

// The first code of the table whose text stands at `p`, or 0.
int MatchToken(std::string_view text, std::size_t p) {
  for (int code = kPlus; code <= kLastTokenCode; ++code) {
    if (code != kNumber && StartsWithAt(text, p, TokenTable[code])) return code;
  }
  return 0;
}

// Reads the whole-number base behind the "log" at `p` and the "(" behind it. On success
// `length` covers "log", the base and the "("; else `ok` becomes false and `base` 0.
void ReadLogBase(std::string_view text, std::size_t p, std::size_t& length, double& base,
                 bool& ok) {
  std::size_t q = p + 3;
  const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
  bool negative = false;
  if (at(q) == '+' || at(q) == '-') {
    negative = at(q) == '-';
    ++q;
  }
  int radix = 10;
  if (at(q) == '0' && (at(q + 1) == 'x' || at(q + 1) == 'X')) {
    radix = 16;
    q += 2;
  } else if (at(q) == '$' || at(q) == 'x' || at(q) == 'X') {
    radix = 16;
    ++q;
  }
  // The magnitude saturates just above what a signed 32-bit integer can hold, so that any
  // run of digits, however long, is read to its end and then found too large.
  constexpr std::int64_t kTooLarge = std::int64_t{INT32_MAX} + 2;
  std::int64_t magnitude = 0;
  const std::size_t first_digit = q;
  for (int d; (d = DigitValue(at(q), radix)) >= 0; ++q) {
    magnitude = magnitude * radix + d;
    if (magnitude > kTooLarge) magnitude = kTooLarge;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (q > first_digit && at(q) == '(' && value >= INT32_MIN && value <= INT32_MAX && value > 1) {
    length = q + 1 - p;
    base = static_cast<double>(value);
  } else {
    ok = false;
    base = 0;
  }
}

// Skips a run of decimal digits from `q`; returns where it ends.
std::size_t SkipDigits(std::string_view text, std::size_t q) {
  while (q < text.size() && IsDigit(text[q])) ++q;
  return q;
}

// The exponent of 10 of a mantissa's leading non-zero digit (the mantissa's digits before and
// after the point are given); 0 for a mantissa of zeros, which never leaves the range.
long LeadingPower(std::string_view whole, std::string_view fraction) {
  const std::size_t w = whole.find_first_not_of('0');
  if (w != std::string_view::npos) return static_cast<long>(whole.size() - w) - 1;
  const std::size_t f = fraction.find_first_not_of('0');
  return f != std::string_view::npos ? -static_cast<long>(f) - 1 : 0;
}

// A run of exponent digits as a number. It saturates beyond the length of any text that can
// be held, so that with the power of the mantissa's leading digit, which is bounded by that
// length, it still tells overflow from underflow.
long ExponentValue(std::string_view digits) {
  constexpr long kSaturated = 100'000'000'000'000'000L;
  long value = 0;
  for (char c : digits) value = std::min(value * 10 + (c - '0'), kSaturated);
  return value;
}

// Reads a number at `p`: digits, optionally "." and digits, optionally an exponent. Returns
// its length and its value rounded to the nearest double, or 0 when no number can be read
// there, when it ends inside its exponent, or when it lies beyond the range of a double. The
// decimal mark is "." whatever the process locale, hence from_chars.
std::size_t ReadNumber(std::string_view text, std::size_t p, double& value) {
  const std::size_t whole_end = SkipDigits(text, p);
  std::size_t mantissa_end = whole_end;
  std::size_t fraction_begin = whole_end;
  if (mantissa_end < text.size() && text[mantissa_end] == '.') {
    fraction_begin = mantissa_end + 1;
    mantissa_end = SkipDigits(text, fraction_begin);
  }
  std::size_t end = mantissa_end;
  bool exponent_negative = false;
  std::string_view exponent_digits;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    ++end;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
      exponent_negative = text[end] == '-';
      ++end;
    }
    const std::size_t digits_begin = end;
    end = SkipDigits(text, end);
    if (end == digits_begin) return 0;
    exponent_digits = text.substr(digits_begin, end - digits_begin);
  }
  if (end == p) return 0;

  const std::string_view whole = text.substr(p, whole_end - p);
  const std::string_view fraction = text.substr(fraction_begin, mantissa_end - fraction_begin);
  if (whole.empty() && fraction.empty()) {
    value = 0;  // an empty mantissa is 0, whatever the exponent
    return end - p;
  }
  const auto [ptr, ec] = std::from_chars(text.data() + p, text.data() + end, value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports underflow and overflow alike: underflow is 0, overflow is wrong.
    const long exponent = (exponent_negative ? -1 : 1) * ExponentValue(exponent_digits);
    if (LeadingPower(whole, fraction) + exponent > 0) return 0;
    value = 0;
  } else if (ec != std::errc() || ptr != text.data() + end) {
    return 0;
  }
  return end - p;
}

// An operation's result that is not finite; EvalExpr turns it into the platform's overflow,
// naming the formula.
struct NonFiniteResult {};

double Checked(double r) {
  if (!std::isfinite(r)) [[unlikely]] {
    throw NonFiniteResult{};
  }
  return r;
}

using Extended = long double;

// Sine and cosine give 0 from 2^63 on, the end of the range that the hardware reduces.
constexpr Extended kTrigLimit = 0x1p63L;

// The library's extended sine and cosine reduce every argument beyond pi/4 with the exact
// multi-word method, which costs more than the rest of a typical formula. Below
// kReductionLimit a three-part pi/2 does it as well: P1 and P2 have 43 bits, so their
// products with a quadrant number below 2^20 are exact, and the three parts hold pi/2 to
// about 150 bits, far more than the cancellation near a multiple of pi/2 can eat for a
// double argument of that size.
constexpr Extended kReductionLimit = 0x1p20L;
constexpr Extended kHalfPi1 = 0x6487ed5110bp-42L;
constexpr Extended kHalfPi2 = 0x4611a626331p-86L;
constexpr Extended kHalfPi3 = 0x45c06e0e68948127p-150L;
constexpr Extended kTwoOverPi = 0x517cc1b727220a95p-63L;

// r with x = r + quadrant * pi/2 and |r| about pi/4 at most; |x| below kReductionLimit.
Extended Reduced(Extended x, long& quadrant) {
  const Extended n = std::rint(x * kTwoOverPi);
  quadrant = static_cast<long>(n);
  return ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
}

Extended Sine(Extended x) {
  if (x == 0) return x;  // the reduction below would turn -0 into +0
  if (std::fabs(x) >= kReductionLimit) return std::fabs(x) >= kTrigLimit ? 0 : std::sin(x);
  long quadrant = 0;
  const Extended r = Reduced(x, quadrant);
  switch (quadrant & 3) {
    case 0:
      return std::sin(r);
    case 1:
      return std::cos(r);
    case 2:
      return -std::sin(r);
    default:
      return -std::cos(r);
  }
}

Extended Cosine(Extended x) {
  if (std::fabs(x) >= kReductionLimit) return std::fabs(x) >= kTrigLimit ? 0 : std::cos(x);
  long quadrant = 0;
  const Extended r = Reduced(x, quadrant);
  switch (quadrant & 3) {
    case 0:
      return std::cos(r);
    case 1:
      return -std::sin(r);
    case 2:
      return -std::cos(r);
    default:
      return std::sin(r);
  }
}

Extended HyperbolicSine(Extended x) { return (std::exp(x) - std::exp(-x)) / 2; }
Extended HyperbolicCosine(Extended x) { return (std::exp(x) + std::exp(-x)) / 2; }

// a / b, 0 when b is 0.
Extended Ratio(Extended a, Extended b) { return b == 0 ? 0 : a / b; }

// The value of function `code` (6-17) at `x`, computed in extended precision and rounded;
// `base` is used by "log" alone. A guard that fails gives 0.
double ApplyFunction(int code, double x, double base) {
  const Extended e = x;
  Extended r = 0;
  switch (code) {
    case kSin:
      r = Sine(e);
      break;
    case kCos:
      r = Cosine(e);
      break;
    case kTan:
      r = Ratio(Sine(e), Cosine(e));
      break;
    case kCtg:
      r = Ratio(Cosine(e), Sine(e));
      break;
    case kSinh:
      r = HyperbolicSine(e);
      break;
    case kCosh:
      r = HyperbolicCosine(e);
      break;
    case kTanh:
      r = Ratio(HyperbolicSine(e), HyperbolicCosine(e));
      break;
    case kCtgh:
      r = Ratio(HyperbolicCosine(e), HyperbolicSine(e));
      break;
    case kExp:
      r = std::exp(e);
      break;
    case kLn:
      r = e > 0 ? std::log(e) : 0;
      break;
    case kLg:
      r = e > 0 ? std::log(e) / std::log(Extended{10}) : 0;
      break;
    case kLog:
      r = e > 0 ? std::log(e) / std::log(Extended{base}) : 0;
      break;
    default:
      break;
  }
  return Checked(static_cast<double>(r));
}

// a^b for a above 0, as exp(b * ln a) in extended precision and rounded; a finite result is
// kept in `memo`, when given.
double Power(double a, double b, FunctionMemo* memo) {
  if (memo != nullptr) {
    if (const double* kept = memo->Find(kPower, a, b)) return *kept;
  }
  const double r = static_cast<double>(std::exp(Extended{b} * std::log(Extended{a})));
  if (memo != nullptr && std::isfinite(r)) memo->Keep(kPower, a, b, r);
  return r;
}

// ApplyFunction through `memo`, when given.
double ApplyFunction(int code, double x, double base, FunctionMemo* memo) {
  if (memo == nullptr) return ApplyFunction(code, x, base);
  if (const double* kept = memo->Find(code, x, base)) return *kept;
  const double r = ApplyFunction(code, x, base);  // throws for a result that is not finite
  memo->Keep(code, x, base, r);
  return r;
}

// Operator precedence by code.
constexpr std::int8_t kPrecedence[] = {0, 1, 1, 2, 2, 3};

// A level's lists are sized for a whole formula: as many operators as it has tokens, and one
// operand more, since the last operator's right operand may be missing and count as 0.
constexpr int kOperatorSlots = kMaxTokens;
constexpr int kOperandSlots = kMaxTokens + 1;

// Applies the `n` operators of a level to operand slots 0 to n (all set): again and again the
// leftmost operator whose right neighbour does not bind more strongly joins its two operands
// into the left one, and both leave the lists; behind the last operator stands an empty slot
// that binds least. So "^" goes before "*" and "/", which go before "+" and "-", and equal
// precedence goes from the left. A division by 0 or a power of a base that is not positive
// stops the reduction where it stands. The value is left in operand slot 0.
//
// The leftmost-first search that restarts after each step is done in one pass: the operators
// passed over are held back at the front of the lists, where they rise strictly in precedence,
// so the leftmost operator that qualifies is always the last one held back, and it qualifies
// exactly when the next one does not bind more strongly. Nothing is moved but what a step
// joins.
void ReduceLevel(double* operands, std::int8_t* operators, int n, FunctionMemo* memo) {
  int held = 0;  // operators held back: slots 0 to held - 1, their operands 0 to held
  for (int i = 0;; ++i) {
    const int next = i < n ? kPrecedence[operators[i]] : 0;
    while (held > 0 && next <= kPrecedence[operators[held - 1]]) {
      const double a = operands[held - 1];
      const double b = operands[held];
      double r;
      switch (operators[held - 1]) {
        case kPlus:
          r = a + b;
          break;
        case kMinus:
          r = a - b;
          break;
        case kTimes:
          r = a * b;
          break;
        case kDivide:
          if (b == 0) return;
          r = a / b;
          break;
        default:  // kPower
          if (!(a > 0)) return;
          r = Power(a, b, memo);
          break;
      }
      operands[held - 1] = Checked(r);
      --held;
    }
    if (i == n) return;
    operators[held] = operators[i];
    operands[++held] = operands[i + 1];
  }
}

// The values of #1 to #8, by the parameter's code less kParam1.
using Parameters = double[kParam8 - kParam1 + 1];

// Evaluates one level from `pos` up to the ")" that closes it or the end code, where `pos`
// is left. Operands and operators go to separate lists whatever their order in the text;
// a missing operand counts as 0 and surplus operands play no part.
double EvalLevel(const TCompiledExpr& expr, const Parameters& params, int& pos,
                 FunctionMemo* memo) {
  // Only the slots that the reduction reads are set (below), so a level costs no clearing.
  double operands[kOperandSlots];
  std::int8_t operators[kOperatorSlots];
  int m = 0;
  int n = 0;
  for (;;) {
    const int c = expr.Codes[pos];
    if (c == kNumber) {
      operands[m++] = expr.Values[pos++];
    } else if (c >= kParam1 && c <= kParam8) {
      operands[m++] = params[c - kParam1];
      ++pos;
    } else if (c >= kPlus && c <= kPower) {
      operators[n++] = static_cast<std::int8_t>(c);
      ++pos;
    } else if (c >= kSin && c <= kOpen) {
      const double base = c == kLog ? expr.Values[pos] : 0;
      ++pos;
      const double r = EvalLevel(expr, params, pos, memo);
      // A correct formula closes every group; a record cut short by a compile fault ends on
      // the end code instead, which must stay in view of the levels around.
      if (expr.Codes[pos] == kClose) ++pos;
      operands[m++] = c == kOpen ? r : ApplyFunction(c, r, base, memo);
    } else {
      break;  // ")", the end code, or a zero record's 0
    }
  }
  for (int s = m; s <= n; ++s) operands[s] = 0;
  ReduceLevel(operands, operators, n, memo);
  return operands[0];
}

}  // namespace

void CompileExpr(TCompiledExpr& expr, std::string& text, bool& ok) {
  std::erase(text, ' ');
  const std::string_view t = text;
  ok = true;
  int i = 0;
  int depth = 0;
  std::size_t p = 0;
  bool after_operand = false;
  while (p < t.size() && ok) {
    if (i == kMaxTokens) {  // no room for another token before the end code
      ok = false;
      break;
    }
    int code = MatchToken(t, p);
    std::size_t length = 0;
    if (code != 0) {
      expr.Codes[i] = code;
      length = TokenTable[code].size();
      if (code == kLog) {
        double base = 0;
        ReadLogBase(t, p, length, base, ok);
        if (ok) expr.Values[i] = base;
      }
      if (code >= kSin && code <= kOpen) {
        ++depth;
      } else if (code == kClose && --depth < 0) {
        ok = false;
      }
    } else {
      double value = 0;
      length = ReadNumber(t, p, value);
      if (length == 0) {
        ok = false;
        break;
      }
      code = kNumber;
      expr.Codes[i] = code;
      expr.Values[i] = value;
    }
    p += length;
    ++i;
    const bool operand = code >= kNumber && code <= kParam8;
    if (operand && after_operand) ok = false;
    after_operand = operand;
  }
  if (depth != 0) ok = false;
  expr.Codes[i] = kEndCode;
}

bool UsesNodeParameters(const TCompiledExpr& expr) {
  for (int i = 0; i <= kMaxTokens && expr.Codes[i] != kEndCode; ++i) {
    if (expr.Codes[i] >= kParam4 && expr.Codes[i] <= kParam8) return true;
  }
  return false;
}

FunctionMemo::FunctionMemo() : slots_(kSlots, Slot{0, 0, 0, -1}) {}

std::size_t FunctionMemo::SlotOf(int code, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t mixed =
      (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ static_cast<std::uint64_t>(code);
  return static_cast<std::size_t>((mixed ^ (mixed >> 29)) * 0xBF58476D1CE4E5B9ull >> 53) &
         (kSlots - 1);
}

const double* FunctionMemo::Find(int code, double a, double b) const {
  const auto x = std::bit_cast<std::uint64_t>(a);
  const auto y = std::bit_cast<std::uint64_t>(b);
  const Slot& slot = slots_[SlotOf(code, x, y)];
  return slot.code == code && slot.a == x && slot.b == y ? &slot.result : nullptr;
}

void FunctionMemo::Keep(int code, double a, double b, double result) {
  const auto x = std::bit_cast<std::uint64_t>(a);
  const auto y = std::bit_cast<std::uint64_t>(b);
  slots_[SlotOf(code, x, y)] = {x, y, result, code};
}

double EvalExpr(const FormulaSet& formulas, int k, std::int32_t p1, std::int32_t p2,
                std::int32_t p3, const NodeSizes& sizes, FunctionMemo* memo) {
  const Parameters params = {static_cast<double>(p1),
                             static_cast<double>(p2),
                             static_cast<double>(p3),
                             sizes.Share,
                             static_cast<double>(sizes.Bytes),
                             sizes.Before,
                             sizes.RootShare,
                             sizes.File};
  int pos = 0;
  try {
    return EvalLevel(formulas[k], params, pos, memo);
  } catch (const NonFiniteResult&) {
    throw PlatformError::Overflow(FormulaName[k]);
  }
}

double EvalExpr(const FormulaSet& formulas, int k, std::int32_t p1, std::int32_t p2,
                std::int32_t p3) {
  return EvalExpr(formulas, k, p1, p2, p3, NodeSizes{});
}

}  // namespace quorbel
