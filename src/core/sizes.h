// Sizes and names as every part of the program sees them.
#ifndef QUORBEL_CORE_SIZES_H_
#define QUORBEL_CORE_SIZES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Konstant.h"

namespace quorbel {

/// a + b for sizes (neither below 0), saturating at kMaxSize instead of wrapping: a directory
/// total of files that no real disk holds still reads as the largest size.
constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  return b > kMaxSize - a ? kMaxSize : a + b;
}

/// `bytes` as people read a size: below 1024 the whole number and "B" ("512 B"); above, one
/// decimal and the largest binary unit that keeps the number at 1 or more ("94.0 KiB",
/// "1.5 MiB", up to "EiB", where every 64-bit size ends). The decimal mark is "." in every
/// locale. A negative count keeps its sign.
std::string HumanSize(std::int64_t bytes);

/// The size unit that asks for HumanSize instead of the bytes followed by the unit's text.
inline constexpr std::string_view kAutoSizeUnit = "auto";

/// A node's size as the head-up display shows it in `unit`: HumanSize for kAutoSizeUnit,
/// else the bytes, a blank and the unit as it stands ("30 KB", and "30 " for no unit).
std::string SizeText(std::int64_t bytes, std::string_view unit);

/// The alphabet of a description's plain names: letters, digits, "." and "_". Any other name
/// is written in double quotes (QuotedName).
constexpr bool IsIdentifierByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_';
}

/// Whether a description can write `name` as it stands: one or more bytes of the plain
/// alphabet.
bool IsPlainName(std::string_view name);

/// `name` in double quotes as the description reader reads it back: "\"", "\\", "\n" and
/// "\r" for the quote, the backslash and the line ends, "\xHH" for the other control bytes
/// (the byte 26 would end the text), every other byte as it is; a byte 0, which no name on a
/// disk holds and no description can, as "_".
std::string QuotedName(std::string_view name);

}  // namespace quorbel

#endif  // QUORBEL_CORE_SIZES_H_
