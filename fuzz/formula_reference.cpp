#include "formula_reference.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace quorbel::fuzz {
namespace {

using Long = long double;

enum class Fn { kSin, kCos, kTan, kCtg, kSinh, kCosh, kTanh, kCtgh, kExp, kLn, kLg, kLog, kGroup };

struct Token {
  enum class Kind { kOperator, kOpen, kClose, kOperand } kind;
  char op = 0;           // kOperator: one of + - * / ^
  Fn fn = Fn::kGroup;    // kOpen
  double value = 0;      // kOperand: a number or a parameter's value; kOpen with kLog: the base
};

// Opening words of the language; none is the start of another, so the order is free.
struct Word {
  std::string_view text;
  Fn fn;
};
constexpr Word kWords[] = {{"sinh(", Fn::kSinh}, {"cosh(", Fn::kCosh}, {"tanh(", Fn::kTanh},
                           {"ctgh(", Fn::kCtgh}, {"sin(", Fn::kSin},   {"cos(", Fn::kCos},
                           {"tan(", Fn::kTan},   {"ctg(", Fn::kCtg},   {"exp(", Fn::kExp},
                           {"ln(", Fn::kLn},     {"lg(", Fn::kLg},     {"(", Fn::kGroup}};

bool Digit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (Digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // The tokens of the whole text, or false at the first piece that is no token.
  bool Tokens(const double (&params)[kParameters], std::vector<Token>& out) {
    while (at_ < s_.size()) {
      Token t{Token::Kind::kOperand};
      const char c = s_[at_];
      if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') {
        t = {Token::Kind::kOperator, c};
        ++at_;
      } else if (c == ')') {
        t.kind = Token::Kind::kClose;
        ++at_;
      } else if (c == '#' && at_ + 1 < s_.size() && s_[at_ + 1] >= '1' &&
                 s_[at_ + 1] < '1' + kParameters) {
        t.value = params[s_[at_ + 1] - '1'];
        at_ += 2;
      } else if (Rest().starts_with("log")) {
        t.kind = Token::Kind::kOpen;
        t.fn = Fn::kLog;
        if (!LogBase(t.value)) return false;
      } else if (const Word* w = OpeningWord()) {
        t.kind = Token::Kind::kOpen;
        t.fn = w->fn;
        at_ += w->text.size();
      } else if (!Number(t.value)) {
        return false;
      }
      out.push_back(t);
    }
    return true;
  }

 private:
  std::string_view Rest() const { return s_.substr(at_); }

  const Word* OpeningWord() const {
    for (const Word& w : kWords) {
      if (Rest().starts_with(w.text)) return &w;
    }
    return nullptr;
  }

  char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

  // "log", a whole-number base above 1 that fits an int32 (decimal, or hexadecimal behind
  // "$", "x", "X", "0x" or "0X", with an optional sign), and "(".
  bool LogBase(double& base) {
    std::size_t i = at_ + 3;
    bool minus = false;
    if (At(i) == '+' || At(i) == '-') minus = At(i++) == '-';
    int radix = 10;
    if (At(i) == '$' || At(i) == 'x' || At(i) == 'X') {
      radix = 16;
      ++i;
    } else if (At(i) == '0' && (At(i + 1) == 'x' || At(i + 1) == 'X')) {
      radix = 16;
      i += 2;
    }
    const std::size_t first = i;
    std::uint64_t n = 0;
    for (;; ++i) {
      const int d = radix == 16 ? HexDigit(At(i)) : (Digit(At(i)) ? At(i) - '0' : -1);
      if (d < 0) break;
      n = std::min<std::uint64_t>(n * static_cast<std::uint64_t>(radix) + d, 1ull << 40);
    }
    if (i == first || At(i) != '(' || minus || n < 2 || n > INT32_MAX) return false;
    base = static_cast<double>(n);
    at_ = i + 1;
    return true;
  }

  // digits [. digits] [(e|E) [+|-] digits], the mantissa possibly empty (then 0); the value
  // is the nearest double, and a number beyond the doubles is not correct.
  bool Number(double& value) {
    const std::size_t begin = at_;
    std::size_t i = at_;
    bool mantissa_digit = false;
    while (Digit(At(i))) ++i, mantissa_digit = true;
    if (At(i) == '.') {
      ++i;
      while (Digit(At(i))) ++i, mantissa_digit = true;
    }
    if (At(i) == 'e' || At(i) == 'E') {
      ++i;
      if (At(i) == '+' || At(i) == '-') ++i;
      if (!Digit(At(i))) return false;
      while (Digit(At(i))) ++i;
    }
    if (i == begin) return false;
    at_ = i;
    if (!mantissa_digit) {
      value = 0;
      return true;
    }
    const std::string copy(s_.substr(begin, i - begin));
    errno = 0;
    value = std::strtod(copy.c_str(), nullptr);
    return !(errno == ERANGE && std::isinf(value));
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

// A value and a bound on how far the calculator's may lie from it.
struct Val {
  double v = 0;
  double e = 0;
  bool first = false;  // spans the level's first operand
};

struct Overflow {};
struct Undecided {};
struct GuardFailed {};

constexpr double kUlp = 0x1p-52;
constexpr double kTiny = 0x1p-1070;

// The bound of a result computed from inputs of bounds that are not all 0.
double Widened(double r, double spread) {
  const double e = spread + 2 * std::fabs(r) * kUlp + kTiny;
  if (!std::isfinite(e) || std::fabs(r) + e >= DBL_MAX) throw Undecided{};
  return e;
}

double Finite(double r) {
  if (!std::isfinite(r)) throw Overflow{};
  return r;
}

// A function's value by its definition, in extended precision, rounded to a double.
Long Sinh(Long x) { return (std::exp(x) - std::exp(-x)) / 2; }
Long Cosh(Long x) { return (std::exp(x) + std::exp(-x)) / 2; }
constexpr Long kTrigEnd = 0x1p63L;
Long Sin(Long x) { return std::fabs(x) >= kTrigEnd ? 0 : std::sin(x); }
Long Cos(Long x) { return std::fabs(x) >= kTrigEnd ? 0 : std::cos(x); }
Long Quotient(Long a, Long b) { return b == 0 ? 0 : a / b; }

double Function(Fn fn, double x, double base) {
  const Long t = x;
  Long r = 0;
  switch (fn) {
    case Fn::kSin: r = Sin(t); break;
    case Fn::kCos: r = Cos(t); break;
    case Fn::kTan: r = Quotient(Sin(t), Cos(t)); break;
    case Fn::kCtg: r = Quotient(Cos(t), Sin(t)); break;
    case Fn::kSinh: r = Sinh(t); break;
    case Fn::kCosh: r = Cosh(t); break;
    case Fn::kTanh: r = Quotient(Sinh(t), Cosh(t)); break;
    case Fn::kCtgh: r = Quotient(Cosh(t), Sinh(t)); break;
    case Fn::kExp: r = std::exp(t); break;
    case Fn::kLn: r = t > 0 ? std::log(t) : 0; break;
    case Fn::kLg: r = t > 0 ? std::log(t) / std::log(Long{10}) : 0; break;
    case Fn::kLog: r = t > 0 ? std::log(t) / std::log(Long{base}) : 0; break;
    case Fn::kGroup: r = t; break;
  }
  return static_cast<double>(r);
}

bool Trigonometric(Fn fn) {
  return fn == Fn::kSin || fn == Fn::kCos || fn == Fn::kTan || fn == Fn::kCtg;
}

// Where a function's guard or its rule for large arguments changes its formula: an argument
// range that holds one of these points (or lies too near) leaves the value open.
bool CrossesBreak(Fn fn, double lo, double hi) {
  const auto holds = [&](double p) { return lo <= p && p <= hi; };
  const double end = static_cast<double>(kTrigEnd);
  if (Trigonometric(fn) && (holds(end) || holds(-end))) return true;
  switch (fn) {
    case Fn::kLn:
    case Fn::kLg:
    case Fn::kLog:
      return lo <= 0;
    case Fn::kCtg:
      return holds(0) || hi - lo >= 0.5 || std::signbit(std::sin(lo)) != std::signbit(std::sin(hi));
    case Fn::kTan:
      return hi - lo >= 0.5 || std::signbit(std::cos(lo)) != std::signbit(std::cos(hi));
    case Fn::kCtgh:
      return lo <= 0x1p-30 && hi >= -0x1p-30;  // sinh is 0 in extended near 0
    default:
      return false;
  }
}

Val ApplyFunction(Fn fn, Val x, double base) {
  const double r = Function(fn, x.v, base);
  if (x.e == 0) {
    Finite(r);
    // Computed by their definitions from the same library functions, the non-trigonometric
    // ones are exact; a sine or cosine may be reduced differently, and so differ in the last
    // bit. Guards and the zero at 0 are exact.
    const bool exact = !Trigonometric(fn) || r == 0 || (fn == Fn::kCos && x.v == 0);
    return {r, exact ? 0 : Widened(r, 0)};
  }
  const double lo = x.v - x.e;
  const double hi = x.v + x.e;
  if (CrossesBreak(fn, lo, hi)) throw Undecided{};
  if (!std::isfinite(r)) throw Undecided{};
  // Every function is monotone between its breaks, but cosh (lowest at 0) and sine and
  // cosine (bounded by 1).
  double spread = 0;
  for (double t : {lo, hi, (lo < 0 && hi > 0) ? 0.0 : x.v}) {
    const double f = Function(fn, t, base);
    if (!std::isfinite(f)) throw Undecided{};
    spread = std::max(spread, std::fabs(f - r));
  }
  if (fn == Fn::kSin || fn == Fn::kCos) spread = x.e >= 1 ? 2 : std::max(spread, x.e);
  return {r, Widened(r, 2 * spread)};
}

double Power(double a, double b) {
  return static_cast<double>(std::exp(Long{b} * std::log(Long{a})));
}

// One operation of a level; a failed guard stops the level, an overflow the whole formula.
Val Combine(char op, Val a, Val b) {
  double r = 0;
  const bool exact = a.e == 0 && b.e == 0;
  double spread = 0;
  switch (op) {
    case '+':
      r = a.v + b.v;
      spread = a.e + b.e;
      break;
    case '-':
      r = a.v - b.v;
      spread = a.e + b.e;
      break;
    case '*':
      r = a.v * b.v;
      spread = std::fabs(a.v) * b.e + std::fabs(b.v) * a.e + a.e * b.e;
      break;
    case '/':
      if (b.e == 0 && b.v == 0) throw GuardFailed{};
      if (std::fabs(b.v) <= 2 * b.e) throw Undecided{};
      r = a.v / b.v;
      spread = (std::fabs(a.v) * b.e + std::fabs(b.v) * a.e) /
               (std::fabs(b.v) * (std::fabs(b.v) - b.e));
      break;
    default:  // '^'
      if (a.e == 0 && !(a.v > 0)) throw GuardFailed{};
      if (a.v <= 2 * a.e) throw Undecided{};
      r = Power(a.v, b.v);
      if (!exact) {
        if (!std::isfinite(r)) throw Undecided{};
        for (double x : {a.v - a.e, a.v + a.e}) {
          for (double y : {b.v - b.e, b.v + b.e}) {
            const double f = Power(x, y);
            if (!std::isfinite(f)) throw Undecided{};
            spread = std::max(spread, 2 * std::fabs(f - r));
          }
        }
      }
      break;
  }
  if (exact) return {Finite(r), 0, a.first};
  if (!std::isfinite(r)) throw Undecided{};
  return {r, Widened(r, spread), a.first};
}

// Precedence by recursive descent over one level's operands x[0..n] and operators op[0..n-1]:
// sum of products of powers, each from the left.
class Precedence {
 public:
  Precedence(const std::vector<Val>& x, const std::vector<char>& op) : x_(x), op_(op) {}

  Val Value() {
    first_ = x_[0];
    try {
      return Sum();
    } catch (const GuardFailed&) {
      // The level keeps what its first operand has become so far.
      return first_;
    }
  }

 private:
  Val Sum() { return Chain("+-", &Precedence::Product); }
  Val Product() { return Chain("*/", &Precedence::Powers); }
  Val Powers() { return Chain("^", &Precedence::Operand); }
  Val Operand() { return x_[next_++]; }

  Val Chain(std::string_view ops, Val (Precedence::*part)()) {
    Val a = (this->*part)();
    while (next_ - 1 < op_.size() && ops.find(op_[next_ - 1]) != std::string_view::npos) {
      const char op = op_[next_ - 1];
      const Val b = (this->*part)();
      a = Combine(op, a, b);
      if (a.first) first_ = a;
    }
    return a;
  }

  const std::vector<Val>& x_;
  const std::vector<char>& op_;
  std::size_t next_ = 0;  // the operand read next; operator next_ - 1 stands before it
  Val first_;
};

class Evaluator {
 public:
  explicit Evaluator(const std::vector<Token>& tokens) : t_(tokens) {}

  Val Formula() { return Level(); }

 private:
  // Up to the ")" that closes the level or the end; operands and operators are gathered
  // apart, then operator j joins operands j and j + 1 (0 where missing, the rest unused).
  Val Level() {
    std::vector<Val> x;
    std::vector<char> op;
    while (i_ < t_.size() && t_[i_].kind != Token::Kind::kClose) {
      const Token& t = t_[i_++];
      switch (t.kind) {
        case Token::Kind::kOperand:
          x.push_back({t.value, 0});
          break;
        case Token::Kind::kOperator:
          op.push_back(t.op);
          break;
        default: {
          const Val inner = Level();
          ++i_;  // its ")"
          x.push_back(t.fn == Fn::kGroup ? Val{inner.v, inner.e} : ApplyFunction(t.fn, inner, t.value));
          break;
        }
      }
    }
    x.resize(std::max(x.size(), op.size() + 1));
    x[0].first = true;
    return Precedence(x, op).Value();
  }

  const std::vector<Token>& t_;
  std::size_t i_ = 0;
};

// The shape rules: no operand right behind an operand, no ")" without its group, every group
// closed, and at most the 80 tokens a compiled formula holds.
bool WellFormed(const std::vector<Token>& tokens) {
  if (tokens.size() > 80) return false;
  int depth = 0;
  bool operand = false;
  for (const Token& t : tokens) {
    const bool is_operand = t.kind == Token::Kind::kOperand;
    if (is_operand && operand) return false;
    operand = is_operand;
    if (t.kind == Token::Kind::kOpen) ++depth;
    if (t.kind == Token::Kind::kClose && --depth < 0) return false;
  }
  return depth == 0;
}

}  // namespace

ReferenceValue ReferenceFormula(std::string_view typed, const double (&params)[kParameters]) {
  std::string text(typed);
  std::erase(text, ' ');
  std::vector<Token> tokens;
  ReferenceValue out;
  if (!Reader(text).Tokens(params, tokens) || !WellFormed(tokens)) return out;
  out.tokens = static_cast<int>(tokens.size());
  try {
    const Val v = Evaluator(tokens).Formula();
    out.kind = ReferenceValue::Kind::kValue;
    out.value = v.v;
    out.error = v.e;
  } catch (const Overflow&) {
    out.kind = ReferenceValue::Kind::kOverflow;
  } catch (const Undecided&) {
    out.kind = ReferenceValue::Kind::kUndecided;
  }
  return out;
}

}  // namespace quorbel::fuzz
