#include "writer/handy.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/paths.h"

namespace quorbel {

namespace {

__extension__ typedef unsigned __int128 Uint128;

// 2^120: from here on numbers are written in exponent form.
constexpr double kExponentFrom = 1329227995784915872903807060280344576.0;

constexpr std::uint64_t kPow10[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL};

// The first stage keeps 18 significant digits, or 17 decimals below 1.
constexpr int kFirstStageDigits = 18;
constexpr int kFirstStageDecimals = 17;

int ClampDecimals(int decimals) { return std::clamp(decimals, 0, kMaxTextDecimals); }

char* PutDigits(char* out, std::uint64_t value) { return std::to_chars(out, out + 20, value).ptr; }

// `value` as exactly `width` digits, zeros in front.
char* PutPadded(char* out, std::uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

// Non-finite values never come out of the evaluator; written in the exponent form's frame.
char* PutNonFinite(char* out, double x) {
  const char* text = std::isnan(x) ? " Nan" : (std::signbit(x) ? "-Inf" : " Inf");
  std::size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// The first stage: the decimal digits of `mag` (finite, not negative) and the number of them
// that stand before the point. `digits` receives at most 40 bytes.
int FirstStage(double mag, char* digits, int& count) {
  char text[64];
  if (mag < 1) {
    char* end =
        std::to_chars(text, text + sizeof text, mag, std::chars_format::fixed, kFirstStageDecimals)
            .ptr;
    int point = 0;
    count = 0;
    for (char* p = text; p != end; ++p) {
      if (*p == '.') {
        point = count;
      } else {
        digits[count++] = *p;
      }
    }
    return point;
  }
  char* end = std::to_chars(text, text + sizeof text, mag, std::chars_format::scientific,
                            kFirstStageDigits - 1)
                  .ptr;
  char* e = std::find(text, end, 'e');
  count = 0;
  for (char* p = text; p != e; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  return exponent + 1;
}

// Huge magnitudes: a blank or "-", d.d, "E", the exponent's sign and four digits.
char* PutExponentForm(char* out, bool negative, double mag) {
  char digits[40];
  int count = 0;
  int exponent = FirstStage(mag, digits, count) - 1;
  int first = digits[0] - '0';
  int second = digits[1] - '0';
  if (digits[2] >= '5' && ++second == 10) {
    second = 0;
    if (++first == 10) {
      first = 1;
      ++exponent;
    }
  }
  *out++ = negative ? '-' : ' ';
  *out++ = static_cast<char>('0' + first);
  *out++ = '.';
  *out++ = static_cast<char>('0' + second);
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  return PutPadded(out, static_cast<std::uint64_t>(std::abs(exponent)), 4);
}

// The general form: the first stage's digits, cut and rounded at `decimals`. The sign is
// already written.
char* PutFromDigits(char* out, double mag, int decimals) {
  char digits[40];
  int count = 0;
  int point = FirstStage(mag, digits, count);
  int keep = point + decimals;
  // work[0] takes a carry out of the first digit.
  char work[kRealTextCapacity + 2];
  work[0] = '0';
  for (int i = 0; i < keep; ++i) work[i + 1] = i < count ? digits[i] : '0';
  if (keep < count && digits[keep] >= '5') {
    int i = keep;
    while (work[i] == '9') work[i--] = '0';
    ++work[i];
  }
  int integer_end = point + 1;  // in work
  int first = 0;
  while (first < integer_end - 1 && work[first] == '0') ++first;
  std::memcpy(out, work + first, static_cast<std::size_t>(integer_end - first));
  out += integer_end - first;
  if (decimals > 0) {
    *out++ = '.';
    std::memcpy(out, work + integer_end, static_cast<std::size_t>(decimals));
    out += decimals;
  }
  return out;
}

// The common case, in exact integer arithmetic and without producing the first stage's
// digits: mag * 10^decimals = Y, whose whole part T is kept and rounded up when the first
// stage would have made its fraction 0.5 or more. With Q the first stage's digits below the
// last decimal written, that happens when frac(Y) >= 0.5 - 0.5 * 10^-Q (the tie goes to the
// even neighbour, which ends in 0); for Q = 1 the neighbour ends in 5 and the tie goes down.
// Returns null when the value is outside the range where this holds and the arithmetic fits.
char* PutFast(char* out, double mag, int decimals) {
  if (!(mag < 1e15)) return nullptr;
  int place = kFirstStageDecimals;  // decimals kept by the first stage
  if (mag >= 1) {
    int e10 = 0;
    while (e10 < 15 && static_cast<double>(kPow10[e10 + 1]) <= mag) ++e10;
    place = kFirstStageDigits - 1 - e10;
  }
  int q = place - decimals;
  if (q < 1) return nullptr;
  std::uint64_t bits = std::bit_cast<std::uint64_t>(mag);
  int biased = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t whole = 0;
  if (biased == 0) {
    if (mantissa != 0) return nullptr;  // subnormal
  } else {
    mantissa |= std::uint64_t{1} << 52;
    int exponent = biased - 1075;
    Uint128 scaled = static_cast<Uint128>(mantissa) * kPow10[decimals];
    if (exponent >= 0) {
      whole = static_cast<std::uint64_t>(scaled << exponent);
    } else {
      int shift = -exponent;
      if (shift > 69) return nullptr;  // keeps 2 * 10^q * rem below 2^128
      whole = static_cast<std::uint64_t>(scaled >> shift);
      Uint128 rem = scaled - (static_cast<Uint128>(whole) << shift);
      Uint128 lhs = 2 * static_cast<Uint128>(kPow10[q]) * rem;
      Uint128 rhs = (static_cast<Uint128>(1) << shift) * (kPow10[q] - 1);
      if (q == 1 ? lhs > rhs : lhs >= rhs) ++whole;
    }
  }
  out = PutDigits(out, whole / kPow10[decimals]);
  if (decimals > 0) {
    *out++ = '.';
    out = PutPadded(out, whole % kPow10[decimals], decimals);
  }
  return out;
}

char* RealTextImpl(char* out, double x, int decimals, bool allow_fast) {
  decimals = ClampDecimals(decimals);
  if (!std::isfinite(x)) return PutNonFinite(out, x);
  bool negative = std::signbit(x);
  double mag = std::fabs(x);
  if (mag >= kExponentFrom) return PutExponentForm(out, negative, mag);
  if (negative) *out++ = '-';
  if (allow_fast) {
    if (char* end = PutFast(out, mag, decimals)) return end;
  }
  return PutFromDigits(out, mag, decimals);
}

}  // namespace

std::string Spaces(int count) {
  std::string blanks;
  if (count > 0) blanks.assign(static_cast<std::size_t>(count), ' ');
  return blanks;
}

void PutSpaces(TextWriter& out, int count) {
  static constexpr char kBlanks[] = "                                                          ";
  constexpr int kChunk = static_cast<int>(sizeof kBlanks - 1);
  while (count > 0) {
    int n = std::min(count, kChunk);
    out.Write(std::string_view(kBlanks, static_cast<std::size_t>(n)));
    count -= n;
  }
}

char* RealTextTo(char* out, double x, int TextDecimals) {
  return RealTextImpl(out, x, TextDecimals, true);
}

std::string RealText(double x, int TextDecimals) {
  char buffer[kRealTextCapacity];
  return std::string(buffer, RealTextTo(buffer, x, TextDecimals));
}

double AsWritten(double x, int TextDecimals) {
  char buffer[kRealTextCapacity];
  const char* end = RealTextTo(buffer, x, TextDecimals);
  const char* first = buffer;
  // Numbers from 2^120 on start with a blank where a sign would stand.
  while (first != end && *first == ' ') ++first;
  double value = 0;
  const auto [stop, error] = std::from_chars(first, end, value);
  // The text's two significant digits can round past the largest double: "1.8E+0308".
  if (error == std::errc::result_out_of_range) return std::copysign(HUGE_VAL, x);
  (void)stop;
  return value;
}

namespace internal {
std::string RealTextByDigits(double x, int TextDecimals) {
  char buffer[kRealTextCapacity];
  return std::string(buffer, RealTextImpl(buffer, x, TextDecimals, false));
}
}  // namespace internal

bool CopyInclude(std::string_view name, TextWriter& target, Reporter& reporter) {
  std::string path = FindInclude(name);
  if (path.empty()) {
    reporter.ReportError(std::string(name) + " does not exist.", "", TButtonKind::bkCancel);
    return false;
  }
  TextReader include(path);
  bool inside_line = false;
  for (int c = include.Get(); c != TextReader::kEnd; c = include.Get()) {
    if (c == '\r') {
      if (include.Peek() == '\n') include.Get();
      target.NewLine();
      inside_line = false;
    } else {
      target.Put(static_cast<char>(c));
      inside_line = true;
    }
  }
  if (inside_line) target.NewLine();
  include.Close();
  return true;
}

}  // namespace quorbel
