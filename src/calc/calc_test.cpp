/*
 * Checks the formula compiler and the evaluator, mostly through tables in which each row becomes a
 * test of its own, with single tests for the caller's text, the locale, the node's sizes and the
 * sign of zero. The compile tests look at the record that CompileExpr fills: its codes up to the
 * end code, and its value slots. The value and overflow tests go through Evaluate, which compiles
 * a text into one formula of a fresh set and hands that set to EvalExpr. The locale test switches
 * the numeric locale of the whole process while it compiles.
 */
#include "calc/calc.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"
#include "platform/platform_error.h"
#include "testing/expect_throw.h"

namespace quorbel {
namespace {

using testing_support::ExpectThrowText;

// n times `piece` in a row.
std::string Repeat(const std::string& piece, int n) {
  // A count of 0 or less gives an empty string. The tables rely on exact counts: Repeat("+1", 40)
  // is 80 tokens.
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// The codes of a compiled formula up to and including the end code.
std::vector<int> CodesOf(const TCompiledExpr& expr) {
  std::vector<int> codes;
  // The bound is inclusive because the record has one slot more than kMaxTokens, for the end code.
  // It also stops the walk if that code is missing, so a faulty record fails the comparison
  // instead of being read past its end.
  for (int i = 0; i <= kMaxTokens; ++i) {
    codes.push_back(expr.Codes[i]);
    if (expr.Codes[i] == kEndCode) break;
  }
  return codes;
}

// Names each row of a table after its case.
struct CaseName {
  // GoogleTest takes the result as the last part of the test's name, so a row's name must be
  // non-empty, unique within its table and made of ASCII letters, digits or underscores.
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

// The rows print as their text, not as bytes.
template <typename Row>
requires requires(Row r) { r.text; }
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The constraint
// limits it to rows with a `text` member, so that other types of this namespace keep their usual
// printing.
void PrintTo(const Row& row, std::ostream* os) { *os << '"' << row.text << '"'; }

// A formula text and the record expected from it. A value's index is the slot of its token: in
// "0.8/(#1+1)" the 0.8 stands at 0 and the last 1 at 5, both with code 20. A logarithm keeps its
// base in the slot of its own code 17, so "log2(8)" has 2 at 0 and 8 at 1. A function's code
// includes its opening parenthesis, which is why no 18 follows the 6 in "sin(1)".
struct CompileCase {
  const char* name;
  std::string text;
  bool ok;
  // For an incorrect text these are the codes recorded before reading stopped. An operand right
  // after another is recorded although it is refused, so "#45" gives 24, 20, 100; a token that
  // cannot be read leaves no code, so "1,5" gives 20, 100.
  std::vector<int> codes;                      // end code included; empty: not checked
  std::vector<std::pair<int, double>> values;  // index and value of the slots written
};

// The extreme numbers are judged by their whole value, not by mantissa or exponent alone.
// "0.00001e314" is 1e309 and too large; "100000e-330" is 1e-325, under half the smallest denormal
// (about 4.9e-324), and reads as 0. In the million-digit rows, a 1 with 1,500,000 zeros times
// 1e-2000000 is 1e-500000, so 0, but with e-1000000 it is 1e500000, too large. With 1,200,000
// zeros after the point the 1 is worth 1e-1200001, and e1200010 brings it to 1e9.
const std::vector<CompileCase>& CompileCases() {
  // Static, so that the returned reference outlives the call and the million-digit texts are built
  // once.
  static const std::vector<CompileCase> cases = {
      {"ScaleDefault",
       "0.8 / ( #1 + 1 )",
       true,
       {20, 4, 18, 21, 1, 20, 19, 100},
       {{0, 0.8}, {5, 1}}},
      {"XDefault", "3", true, {20, 100}, {{0, 3}}},
      {"YDefault",
       "1.5/(#1+1)*sin(6.28*#3/#2)",
       true,
       {20, 4, 18, 21, 1, 20, 19, 3, 6, 20, 3, 23, 4, 22, 19, 100},
       {{0, 1.5}, {5, 1}, {9, 6.28}}},
      {"ZDefault",
       "1.5/(#1+1)*cos(6.28*#3/#2)",
       true,
       {20, 4, 18, 21, 1, 20, 19, 3, 7, 20, 3, 23, 4, 22, 19, 100},
       {{0, 1.5}, {5, 1}, {9, 6.28}}},
      {"LogAfterSum", "1+log2(8)", true, {20, 1, 17, 20, 19, 100}, {{0, 1}, {2, 2}, {3, 8}}},
      {"AllTokens",
       "+-*/^sin(cos(tan(ctg(sinh(cosh(tanh(ctgh(exp(ln(lg(log3((#1)#2)#3" + Repeat(")", 11),
       true,
       {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
        21, 19, 22, 19, 23, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 100},
       {{16, 3}}},
      // Blanks, and nothing else, vanish before reading.
      {"Empty", "", true, {100}, {}},
      {"BlanksOnly", "   ", true, {100}, {}},
      {"BlankInsideNumber", "1 000", true, {20, 100}, {{0, 1000}}},
      {"BlankJoinsDigits", "2 3", true, {20, 100}, {{0, 23}}},
      {"BlankInsideToken", "s in(1)", true, {6, 20, 19, 100}, {}},
      {"BlankBeforeOperand", "2 #1", false, {20, 21, 100}, {}},
      {"Tab", "1\t+2", false, {20, 100}, {}},
      {"TabOnly", "\t", false, {100}, {}},
      // Tokens match in their case, in table order; the fillers never match.
      {"UpperCase", "SIN(1)", false, {100}, {}},
      {"MixedCase", "Sin(1)", false, {100}, {}},
      // The node's sizes follow the older parameters, which keep their codes.
      {"Param4", "#4", true, {24, 100}, {}},
      {"Param5", "#5", true, {25, 100}, {}},
      {"Param6", "#6", true, {26, 100}, {}},
      {"Param7", "#7", true, {27, 100}, {}},
      {"Param8", "#8", true, {28, 100}, {}},
      {"Param9", "#9", false, {100}, {}},
      {"Param0", "#0", false, {100}, {}},
      {"Param45", "#45", false, {24, 20, 100}, {}},
      {"Param4AfterParam5", "#5#4", false, {25, 24, 100}, {}},
      {"SizesInFormula",
       "0.8/(#1+1)*#4^(1/3)+#5",
       true,
       {20, 4, 18, 21, 1, 20, 19, 3, 24, 5, 18, 20, 4, 20, 19, 1, 25, 100},
       {}},
      {"Param12", "#12", false, {21, 20, 100}, {}},
      {"Filler", "qwertyu", false, {100}, {}},
      {"Garbage", "1+x", false, {20, 1, 100}, {}},
      // Groups.
      {"CloseWithoutOpen", "3)", false, {20, 19, 100}, {}},
      {"OpenAtEnd", "(3", false, {18, 20, 100}, {}},
      {"FunctionOpenAtEnd", "sin(1", false, {6, 20, 100}, {}},
      {"EmptyGroup", "sin()", true, {6, 19, 100}, {}},
      // Operators and groups are not placed by the compiler.
      {"OperandAfterGroup", "(1)2", true, {18, 20, 19, 20, 100}, {}},
      {"GroupAfterOperand", "2(3)", true, {20, 18, 20, 19, 100}, {}},
      {"LeadingMinus", "-1", true, {2, 20, 100}, {}},
      {"LeadingPlus", "+1", true, {1, 20, 100}, {}},
      {"TrailingPlus", "1+", true, {20, 1, 100}, {}},
      {"TwoOperators", "1+*2", true, {20, 1, 3, 20, 100}, {}},
      // Logarithm bases.
      {"Log2", "log2(8)", true, {17, 20, 19, 100}, {{0, 2}, {1, 8}}},
      {"Log10", "log10(1000)", true, {17, 20, 19, 100}, {{0, 10}, {1, 1000}}},
      {"LogPlusSign", "log+2(8)", true, {17, 20, 19, 100}, {{0, 2}}},
      {"LogDollarHex", "log$10(256)", true, {17, 20, 19, 100}, {{0, 16}}},
      {"LogXHex", "logx1F(8)", true, {17, 20, 19, 100}, {{0, 31}}},
      {"Log0XHex", "log0Xff(8)", true, {17, 20, 19, 100}, {{0, 255}}},
      {"LogSignedHex", "log+0x10(8)", true, {17, 20, 19, 100}, {{0, 16}}},
      {"LogLargestBase", "log2147483647(8)", true, {17, 20, 19, 100}, {{0, 2147483647}}},
      {"LogNoBase", "log(8)", false, {17, 100}, {}},
      {"LogBase1", "log1(8)", false, {17, 100}, {}},
      {"LogBase0", "log0(8)", false, {17, 100}, {}},
      {"LogNegativeBase", "log-2(8)", false, {17, 100}, {}},
      {"LogFractionBase", "log2.5(8)", false, {17, 100}, {}},
      {"LogBaseAtEnd", "log2", false, {17, 100}, {}},
      {"LogMarkWithoutDigits", "log$(8)", false, {17, 100}, {}},
      {"LogBaseTooLarge", "log2147483648(8)", false, {17, 100}, {}},
      {"LogHexTooLarge", "log$FFFFFFFF(8)", false, {17, 100}, {}},
      // Numbers.
      {"ExponentOnly", "e5", true, {20, 100}, {{0, 0}}},
      {"LonePoint", ".", true, {20, 100}, {{0, 0}}},
      {"TrailingPoint", "5.", true, {20, 100}, {{0, 5}}},
      {"LeadingPoint", ".5", true, {20, 100}, {{0, 0.5}}},
      {"SignedExponent", "1e+2*1E-2", true, {20, 3, 20, 100}, {{0, 100}, {2, 0.01}}},
      {"ExponentWithoutDigits", "2e", false, {100}, {}},
      {"ExponentSignWithoutDigits", "2e+", false, {100}, {}},
      {"ExponentFollowedByLetter", "2ex", false, {100}, {}},
      {"TwoPoints", "2.5.3", false, {20, 20, 100}, {{0, 2.5}, {1, 0.3}}},
      {"Comma", "1,5", false, {20, 100}, {}},
      {"LargestExponent", "1e308", true, {20, 100}, {{0, 1e308}}},
      {"BeyondDouble", "1e400", false, {100}, {}},
      {"BeyondDoubleByFraction", "0.00001e314", false, {100}, {}},
      {"BelowDouble", "1e-400", true, {20, 100}, {{0, 0}}},
      {"BelowDoubleByWholePart", "100000e-330", true, {20, 100}, {{0, 0}}},
      {"Denormal", "1e-320", true, {20, 100}, {{0, 1e-320}}},
      // Exponents far beyond the saturation of a naive reader, offset by very long mantissas.
      {"MillionDigitsUnderflow",
       "1" + Repeat("0", 1'500'000) + "e-2000000",
       true,
       {20, 100},
       {{0, 0}}},
      {"MillionDigitsOverflow", "1" + Repeat("0", 1'500'000) + "e-1000000", false, {100}, {}},
      {"MillionFractionDigitsInRange",
       "0." + Repeat("0", 1'200'000) + "1e1200010",
       true,
       {20, 100},
       {{0, 1e9}}},
      // Length: 80 tokens and the end code fill the record.
      {"EightyTokens", Repeat("+1", 40), true, {}, {}},
      {"EightyOneTokens", Repeat("+1", 40) + "+", false, {}, {}},
  };
  return cases;
}

class CompileTest : public testing::TestWithParam<CompileCase> {};

TEST_P(CompileTest, CompilesAsTabled) {
  const CompileCase& c = GetParam();
  TCompiledExpr expr;
  std::string text = c.text;
  // Starts as the opposite of the expected answer, so that a CompileExpr which left `ok` unwritten
  // would fail the row.
  bool ok = !c.ok;
  CompileExpr(expr, text, ok);
  EXPECT_EQ(ok, c.ok);
  // An empty list means "not checked", never "no codes": even the empty text yields the end code
  // and is tabled as {100}.
  if (!c.codes.empty()) {
    EXPECT_EQ(CodesOf(expr), c.codes);
  }
  // Refused texts are checked here too: "2.5.3" must have stored 2.5 at 0 and 0.3 at 1 by the time
  // it is turned down.
  for (const auto& [index, value] : c.values) {
    EXPECT_DOUBLE_EQ(expr.Values[index], value) << "Values[" << index << "]";
  }
}

// The prefix puts these tests in the suite Calc/CompileTest, apart from the plain tests below,
// whose suite is CompileTest. A filter has to match both to run them all.
INSTANTIATE_TEST_SUITE_P(Calc, CompileTest, testing::ValuesIn(CompileCases()), CaseName());

// The tab stays, since only spaces count as blanks, and by the table's Tab row it is not readable.
// The spaces behind it vanish all the same, so the stripping covers the whole text and not just
// the part that can be read.
TEST(CompileTest, CallersTextComesBackWithoutBlanks) {
  TCompiledExpr expr;
  std::string text = " 0.8 / ( #1\t+ 1 ) ";
  bool ok = true;
  CompileExpr(expr, text, ok);
  EXPECT_EQ(text, "0.8/(#1\t+1)");
}

TEST(CompileTest, FullRecordEndsWithEndCode) {
  TCompiledExpr expr;
  // 41 pairs make 82 tokens, two more than fit. Signs fall on even slots and numbers on odd ones,
  // so slot 79, the last one for a token, must hold a number's 20, and slot 80 the end code: the
  // surplus is dropped and does not displace it.
  std::string text = Repeat("+1", 41);
  bool ok = true;
  CompileExpr(expr, text, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(expr.Codes[kMaxTokens - 1], 20);
  EXPECT_EQ(expr.Codes[kMaxTokens], kEndCode);
}

// Under such a locale, a reader built on the C library's number functions would stop "1.5" at the
// point and take "1,5" for one number. Formulas must mean the same everywhere, so the first has to
// give 1.5 and the second has to be refused.
TEST(CompileTest, DecimalMarkIgnoresLocale) {
  // A locale whose decimal mark is ",": the installed one, or one compiled into the build
  // folder by the first run (compiling takes many seconds) and reused by every later one.
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (german == nullptr) {
    const std::string own = QUORBEL_BINARY_DIR "/test-locales";
    // The status is 0 both when the folder is already there and when localedef has just filled it,
    // so one check serves the first run and the later ones.
    const std::string command = "test -d " + own + "/de_DE.UTF-8 || { mkdir -p " + own +
                                " && localedef -i de_DE -f UTF-8 " + own +
                                "/de_DE.UTF-8 2>/dev/null; }";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (package locales) could not compile "
                                                  "de_DE.UTF-8";
    ::setenv("LOCPATH", own.c_str(), 1);
    // glibc searches LOCPATH when a locale is loaded, so the variable has to be set before this
    // second try.
    german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  }
  ASSERT_NE(german, nullptr) << "no German locale";
  // Proves that the comma is really in force. Without this, a locale with a point would let the
  // test pass while showing nothing.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  TCompiledExpr expr;
  std::string point = "1.5";
  std::string comma = "1,5";
  bool point_ok = false;
  bool comma_ok = true;
  CompileExpr(expr, point, point_ok);
  // Read now, because the next call compiles into the same record.
  const double value = expr.Values[0];
  CompileExpr(expr, comma, comma_ok);
  // The locale belongs to the process, so it goes back to "C" before the checks: a failed one then
  // neither leaves the comma to later tests nor prints its numbers with it.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_TRUE(point_ok);
  EXPECT_EQ(value, 1.5);
  EXPECT_FALSE(comma_ok);
}

// Compiles `text` as formula `k` of a fresh set and evaluates it.
double Evaluate(const std::string& text, std::int32_t p1 = 0, std::int32_t p2 = 0,
                std::int32_t p3 = 0, int k = 2) {
  // The other three formulas stay unfilled; only `k` is compiled and evaluated. The default of 2
  // is the Y translation, the name that the overflow table's message expects.
  FormulaSet formulas{};
  std::string t = text;
  bool ok = false;
  CompileExpr(formulas[k], t, ok);
  // Not an ASSERT, because GoogleTest's fatal checks return without a value and cannot stand in a
  // function that returns a double.
  EXPECT_TRUE(ok) << "does not compile";
  return EvalExpr(formulas, k, p1, p2, p3);
}

struct EvalCase {
  const char* name;
  std::string text;
  std::int32_t p1, p2, p3;
  double expected;
  double tolerance;  // 0: exactly
};

// In the rows on joining, the first operator takes the first two operands, the second the next,
// and so on, wherever they stand in the text; a missing operand counts as 0. "-1" is therefore 1 -
// 0 = 1, "-#1+1" with #1 = 5 is 5 - 1 + 0 = 4, and "2*-3" is 2 * 3 - 0 = 6. In "(1)2+3" the plus
// joins 1 and 2, giving 3, and the surplus 3 is ignored.
const std::vector<EvalCase>& EvalCases() {
  // When an operator's guard strikes, the level's value is its first operand as it then stands:
  // "5+3*2/0" gives 5, "1/0+5" gives 1 without adding the 5, and "(1-3)^2" gives -2. An enclosing
  // level carries on, so "(1/0)+2" is 3. A function's guard gives 0 instead and ends nothing:
  // "ln(-1)+3" is 3.
  static const std::vector<EvalCase> cases = {
      // Precedence, and equal precedence from the left.
      {"SubtractionFromLeft", "8-4-2", 0, 0, 0, 2, 0},
      {"DivisionFromLeft", "16/4/2", 0, 0, 0, 2, 0},
      {"PowerFromLeft", "2^3^2", 0, 0, 0, 64, 0},
      {"ProductBeforeSum", "1+2*3", 0, 0, 0, 7, 0},
      {"PowerBeforeProduct", "2*3^2", 0, 0, 0, 18, 0},
      {"MixedLevels", "1-2*3+4", 0, 0, 0, -1, 0},
      {"TwoDifferences", "10-2*3-1", 0, 0, 0, 3, 0},
      {"Parentheses", "(1+2)*3", 0, 0, 0, 9, 0},
      // Operands and operators are joined slot by slot, whatever the text's order.
      {"LeadingMinus", "-1", 0, 0, 0, 1, 0},
      {"MinusAfterTimes", "2*-3", 0, 0, 0, 6, 0},
      {"LeadingMinusParam", "-#1+1", 5, 0, 0, 4, 0},
      {"MinusAfterPower", "2^-1", 0, 0, 0, 2, 0},
      {"TrailingPlus", "1+", 0, 0, 0, 1, 0},
      {"LeadingTimes", "*2", 0, 0, 0, 0, 0},
      {"LeadingDivide", "/2", 0, 0, 0, 2, 0},
      {"OperandAfterGroup", "(1)2", 0, 0, 0, 1, 0},
      {"GroupAfterOperand", "2(3)", 0, 0, 0, 2, 0},
      {"OperatorAfterSurplusOperand", "(1)2+3", 0, 0, 0, 3, 0},
      {"Empty", "", 0, 0, 0, 0, 0},
      {"EmptyGroup", "sin()", 0, 0, 0, 0, 0},
      {"LongLevel", "1" + Repeat("+1", 39), 0, 0, 0, 40, 0},
      {"LongLevelMixed", "1" + Repeat("+2*3", 19), 0, 0, 0, 115, 0},
      {"DeepGroups", Repeat("(", 40) + Repeat(")", 40), 0, 0, 0, 0, 0},
      // Guards of the operators end the level's reduction where it stands.
      {"DivisionByZero", "1/0", 0, 0, 0, 1, 0},
      {"SumBeforeDivisionByZero", "2+1/0", 0, 0, 0, 2, 0},
      {"DivisionByZeroBeforeSum", "1/0+5", 0, 0, 0, 1, 0},
      {"ProductThenDivisionByZero", "5+3*2/0", 0, 0, 0, 5, 0},
      {"ZeroBase", "0^2", 0, 0, 0, 0, 0},
      {"ZeroParamBase", "#1^2", 0, 0, 0, 0, 0},
      {"NegativeBase", "(1-3)^2", 0, 0, 0, -2, 0},
      {"GuardOnlyEndsItsLevel", "(1/0)+2", 0, 0, 0, 3, 0},
      // Guards of the functions give 0.
      {"LnZero", "ln(0)", 0, 0, 0, 0, 0},
      {"LnNegative", "ln(-1)+3", 0, 0, 0, 3, 0},
      {"ProductWithLnNegative", "2*ln(-1)", 0, 0, 0, 0, 0},
      {"LgNegative", "lg(0-1)", 0, 0, 0, 0, 0},
      {"LogNegative", "log2(0-8)", 0, 0, 0, 0, 0},
      {"TanZero", "tan(0)", 0, 0, 0, 0, 0},
      {"CtgZero", "ctg(0)", 0, 0, 0, 0, 0},
      {"CtghZero", "ctgh(0)", 0, 0, 0, 0, 0},
      {"TanhZero", "tanh(0)", 0, 0, 0, 0, 0},
      {"SinBeyondRange", "sin(9223372036854775808)", 0, 0, 0, 0, 0},
      {"CosBeyondRange", "cos(1e19)", 0, 0, 0, 0, 0},
      {"TanBeyondRange", "tan(1e19)", 0, 0, 0, 0, 0},
      // Function values.
      {"Sinh", "sinh(1)", 0, 0, 0, 1.17520119, 5e-9},
      {"Cosh", "cosh(1)", 0, 0, 0, 1.54308063, 5e-9},
      {"Tan", "tan(1)", 0, 0, 0, 1.55740772, 5e-9},
      {"Ctg", "ctg(1)", 0, 0, 0, 0.64209262, 5e-9},
      {"Ctgh", "ctgh(1)", 0, 0, 0, 1.31303529, 5e-9},
      {"Exp", "exp(1)", 0, 0, 0, 2.71828183, 5e-9},
      {"Ln", "ln(10)", 0, 0, 0, 2.30258509, 5e-9},
      {"Log2", "log2(8)", 0, 0, 0, 3, 0},
      {"Lg", "lg(100)", 0, 0, 0, 2, 0},
      {"Log10", "log10(1000)", 0, 0, 0, 3, 0},
      {"SumWithLog", "1+log2(8)", 0, 0, 0, 4, 0},
      {"LogHexBase", "log$10(256)", 0, 0, 0, 2, 0},
      {"Power", "2^0.5", 0, 0, 0, 1.41421356, 5e-9},
      // A leading "-" is read as x - 0, so exp(-1000) is exp(1000); exp(0-1000) is 0.
      {"ExpUnderflow", "exp(0-1000)", 0, 0, 0, 0, 0},
      {"PowerUnderflow", "10^(0-400)", 0, 0, 0, 0, 0},
      {"NumberUnderflow", "1e-400", 0, 0, 0, 0, 0},
      {"TanhLarge", "tanh(800)", 0, 0, 0, 1, 0},
      {"TanhLeadingMinus", "tanh(-800)", 0, 0, 0, 1, 0},
      {"TanhNegative", "tanh(0-800)", 0, 0, 0, -1, 0},
      // The default formulas.
      {"ScaleLevel0", "0.8 / ( #1 + 1 )", 0, 0, 0, 0.8, 0},
      {"ScaleLevel1", "0.8 / ( #1 + 1 )", 1, 0, 0, 0.4, 0},
      {"ScaleLevel2", "0.8 / ( #1 + 1 )", 2, 0, 0, 0.8 / 3, 0},
      {"XDefault", "3", 4, 7, 2, 3, 0},
      {"YChild1", "1.5/(#1+1)*sin(6.28*#3/#2)", 0, 4, 1, 1.49999952440, 5e-12},
      {"ZChild1", "1.5/(#1+1)*cos(6.28*#3/#2)", 0, 4, 1, 0.00119449007, 5e-12},
      {"YChild2", "1.5/(#1+1)*sin(6.28*#3/#2)", 0, 4, 2, 0.00238897937, 5e-12},
      {"ZChild2", "1.5/(#1+1)*cos(6.28*#3/#2)", 0, 4, 2, -1.49999809759, 5e-12},
      {"SineOfChild1", "sin(6.28*#3/#2)", 0, 4, 1, 0.99999968293, 5e-12},
  };
  return cases;
}

class EvalTest : public testing::TestWithParam<EvalCase> {};

TEST_P(EvalTest, GivesTabledValue) {
  const EvalCase& c = GetParam();
  const double value = Evaluate(c.text, c.p1, c.p2, c.p3);
  // Exact rows ask for the very double, such as 0.8 / 3 computed here in C++. The others quote a
  // rounded decimal, and their tolerance is half a unit of its last place: 5e-9 for the eight
  // decimals of 1.17520119, 5e-12 for eleven.
  if (c.tolerance == 0) {
    EXPECT_EQ(value, c.expected);
  } else {
    EXPECT_NEAR(value, c.expected, c.tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Calc, EvalTest, testing::ValuesIn(EvalCases()), CaseName());

// Every function at -0, sign included: the extended-precision library where the function is
// the library's (sine and tangent keep the sign), the defining formula where it is one
// ((e^x - e^-x) / 2 is +0), and the guard's 0 for ctg, ctgh and the logarithms.
TEST(EvalTest, NegativeZeroArgument) {
  // Each text is completed to a form like "sin(0*(0-1))", where 0 * -1 makes the -0. Writing "-0"
  // would not do: a leading minus is read as 0 - 0, which is +0.
  const struct {
    const char* function;
    double expected;
  } cases[] = {
      {"(", -0.0},    {"sin(", -0.0}, {"cos(", 1.0},  {"tan(", -0.0}, {"ctg(", 0.0},
      {"sinh(", 0.0}, {"cosh(", 1.0}, {"tanh(", 0.0}, {"ctgh(", 0.0}, {"exp(", 1.0},
      {"ln(", 0.0},   {"lg(", 0.0},   {"log2(", 0.0},
  };
  // The expected signs for sine and tangent rest on the library keeping the sign of zero. Checking
  // that first keeps a library difference from looking like an evaluator error.
  ASSERT_TRUE(std::signbit(static_cast<double>(std::sin(-0.0L))));
  for (const auto& c : cases) {
    const double value = Evaluate(std::string(c.function) + "0*(0-1))", 0, 0, 0);
    EXPECT_EQ(value, c.expected) << c.function;
    // Needed beside the check above, because -0.0 == 0.0 holds and equality alone cannot tell them
    // apart.
    EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << c.function;
  }
}

// #4 to #7 read the node's sizes; without them a formula reads those of NodeSizes{}: a
// share of 1, no bytes, nothing before it and the whole tree.
TEST(EvalTest, NodeSizesAreParameters4To7) {
  const struct {
    const char* text;
    // The braces fill Share, Bytes, Before, RootShare and File in this order, and members left out
    // keep their defaults. Reordering NodeSizes would silently change what these rows mean.
    NodeSizes sizes;
    double expected;
  } cases[] = {
      {"#4", {0.25, 40}, 0.25},
      {"#5", {0.25, 40}, 40},
      {"#5", {1, 9'007'199'254'740'993}, 9'007'199'254'740'992.0},  // nearest double
      {"#1+#2*#3+#4*#5", {0.5, 10}, 1 + 2 * 3 + 5},
      {"0.35+1.3*#4^(1/3)", {0.125, 0}, 1.0},
      // A share of 0 fails the power's guard, which leaves the group at 0.35.
      {"2*(0.35+1.3*#4^(1/3))", {0, 0}, 0.7},
      {"ln(#5)", {1, 0}, 0},
      {"#6", {0.25, 40, 0.5, 0.1}, 0.5},
      {"#7", {0.25, 40, 0.5, 0.1}, 0.1},
      // The middle of a node's slice of its directory, as an angle.
      {"6.28318*(#6+#4/2)", {0.25, 40, 0.5, 0.1}, 6.28318 * 0.625},
      {"#7^0.5", {0.25, 40, 0.5, 0.04}, 0.2},
      {"#7*#8", {0.25, 40, 0.5, 0.04, 0.5}, 0.02},
  };
  for (const auto& c : cases) {
    FormulaSet formulas{};
    std::string text = c.text;
    bool ok = false;
    CompileExpr(formulas[0], text, ok);
    ASSERT_TRUE(ok) << c.text;
    // With #1 to #3 as 1, 2, 3, the fourth row is 1 + 6 + 0.5 * 10 = 12. The large #5 is 2^53 + 1,
    // halfway between two doubles, and rounds to the even one, 2^53; at that size the tolerance
    // amounts to equality.
    EXPECT_NEAR(EvalExpr(formulas, 0, 1, 2, 3, c.sizes), c.expected, 1e-12) << c.text;
  }
  FormulaSet formulas{};
  std::string text = "#4+#5+#6+#7+#8";
  bool ok = false;
  CompileExpr(formulas[0], text, ok);
  // The defaults add up as 1 + 0 + 0 + 1 + 1 = 3 for #4 to #8.
  EXPECT_EQ(EvalExpr(formulas, 0, 1, 2, 3), 3);
}

TEST(EvalTest, UsesNodeParametersFindsParameters4To7) {
  const struct {
    const char* text;
    bool uses;
  } cases[] = {
      {"", false},
      {"0.8 / ( #1 + 1 )", false},
      {"1.5/(#1+1)*sin(6.28*#3/#2)", false},
      {"log4(8)", false},  // a base of 4 is no parameter
      {"#4", true},
      {"1+sin(#5)", true},
      {"0.8/(#1+1)*(0.35+1.3*#4^(1/3))", true},
      {"sin(#6)", true},
      {"2*#7", true},
      {"#8", true},
  };
  for (const auto& c : cases) {
    TCompiledExpr expr;
    std::string text = c.text;
    bool ok = false;
    CompileExpr(expr, text, ok);
    ASSERT_TRUE(ok) << c.text;
    EXPECT_EQ(UsesNodeParameters(expr), c.uses) << c.text;
  }
  // The question must also have an answer for a record that CompileExpr has not filled.
  EXPECT_FALSE(UsesNodeParameters(TCompiledExpr{}));  // a zero record
}

TEST(EvalTest, EachFormulaIsEvaluatedByItsIndex) {
  FormulaSet formulas{};
  const char* texts[4] = {"#1", "#2", "#3", "#1+#2+#3"};
  for (int k = 0; k < 4; ++k) {
    std::string text = texts[k];
    bool ok = false;
    CompileExpr(formulas[k], text, ok);
    ASSERT_TRUE(ok) << k;
  }
  // The parameters 1, 2, 3 and their sum 6 give each index a different result, so a mix-up of two
  // formulas in the set cannot go unseen.
  EXPECT_EQ(EvalExpr(formulas, 0, 1, 2, 3), 1);
  EXPECT_EQ(EvalExpr(formulas, 1, 1, 2, 3), 2);
  EXPECT_EQ(EvalExpr(formulas, 2, 1, 2, 3), 3);
  EXPECT_EQ(EvalExpr(formulas, 3, 1, 2, 3), 6);
}

// Formulas that were never compiled give the same 0 as a compiled empty text.
TEST(EvalTest, ZeroRecordGivesZero) {
  FormulaSet formulas{};
  EXPECT_EQ(EvalExpr(formulas, 0, 1, 2, 3), 0);
}

struct OverflowCase {
  const char* name;
  std::string text;
};

// A result is checked at every operation, not just at the end: "1/(1e300*1e300)" throws at the
// product, though the quotient would be nearly 0. Within a function the steps have a wider range:
// tanh(800) is 1 in the value table although e^800 is beyond a double, while tanh(12000) exceeds
// the extended range too. exp(710) is about 2.2e308, just over the largest double of about
// 1.8e308.
const std::vector<OverflowCase>& OverflowCases() {
  static const std::vector<OverflowCase> cases = {
      {"Exp", "exp(1000)"},
      {"ExpLeadingMinus", "exp(-1000)"},
      {"ExpJustBeyond", "exp(710)"},
      {"ExpBeyondExtended", "exp(12000)"},
      {"Sinh", "sinh(1000)"},
      {"Cosh", "cosh(0-1000)"},
      {"TanhBeyondExtended", "tanh(12000)"},
      {"Product", "1e300*1e300"},
      {"Sum", "1e308+1e308"},
      {"Difference", "0-1e308-1e308"},
      {"Quotient", "1e300/1e-300"},
      {"Power", "10^400"},
      {"InsideLaterOperation", "1/(1e300*1e300)"},
      {"InsideGuardedFunction", "ln(1e300*1e300)"},
      {"InDeepGroup", "1+(2*(3+exp(800)))"},
  };
  return cases;
}

class OverflowTest : public testing::TestWithParam<OverflowCase> {};

TEST_P(OverflowTest, ThrowsPlatformOverflow) {
  const OverflowCase& c = GetParam();
  try {
    Evaluate(c.text);
    // Reached only if Evaluate returns; without it, a formula that did not throw would pass the
    // test.
    ADD_FAILURE() << "no overflow";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), PlatformError::Kind::kFloatingPoint);
    EXPECT_STREQ(e.what(), "Floating point overflow in Y translation");
  }
}

INSTANTIATE_TEST_SUITE_P(Calc, OverflowTest, testing::ValuesIn(OverflowCases()), CaseName());

TEST(OverflowTest, NamesTheFormula) {
  const char* messages[4] = {
      "Floating point overflow in SCALE", "Floating point overflow in X translation",
      "Floating point overflow in Y translation", "Floating point overflow in Z translation"};
  for (int k = 0; k < 4; ++k) {
    // Evaluate puts the same text at index `k` of a fresh set, so the name in the message can
    // depend on nothing but that index.
    ExpectThrowText<PlatformError>([&] { Evaluate("exp(1000)", 0, 0, 0, k); }, messages[k]);
  }
}

}  // namespace
}  // namespace quorbel
