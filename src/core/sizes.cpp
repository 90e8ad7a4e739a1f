#include "core/sizes.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

namespace quorbel {

namespace {

constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
constexpr int kLastUnit = static_cast<int>(std::size(kUnits)) - 1;

// `value` with one decimal, rounded correctly whatever the locale.
std::string OneDecimal(double value) {
  char digits[32];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr;
  return std::string(digits, end);
}

}  // namespace

std::string HumanSize(std::int64_t bytes) {
  // The magnitude in unsigned arithmetic: the most negative count has no positive twin.
  const std::uint64_t magnitude =
      bytes < 0 ? ~static_cast<std::uint64_t>(bytes) + 1 : static_cast<std::uint64_t>(bytes);
  const std::string sign = bytes < 0 ? "-" : "";
  if (magnitude < 1024) return sign + std::to_string(magnitude) + " B";
  int unit = 0;
  while (unit < kLastUnit && (magnitude >> (10 * (unit + 2))) > 0) ++unit;
  // A power of two divides exactly; what rounds up to 1024.0 reads as 1.0 of the next unit.
  double value = std::ldexp(static_cast<double>(magnitude), -10 * (unit + 1));
  std::string number = OneDecimal(value);
  if (number == "1024.0" && unit < kLastUnit) {
    ++unit;
    number = OneDecimal(std::ldexp(value, -10));
  }
  return sign + number + " " + kUnits[unit];
}

std::string SizeText(std::int64_t bytes, std::string_view unit) {
  if (unit == kAutoSizeUnit) return HumanSize(bytes);
  return std::to_string(bytes) + " " + std::string(unit);
}

bool IsPlainName(std::string_view name) {
  for (const char c : name) {
    if (!IsIdentifierByte(static_cast<unsigned char>(c))) return false;
  }
  return !name.empty();
}

std::string QuotedName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '"';
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte == 0) {
      // No name on a disk holds it, and the reader takes none: an imported one reads as "_".
      quoted += '_';
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace quorbel
