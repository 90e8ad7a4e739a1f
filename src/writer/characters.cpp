/*
 * Decodes one character from its lead byte, folds in the continuation bytes, then checks the
 * range; every failure consumes just one byte.
 */
#include "writer/characters.h"

namespace quorbel {

std::pair<std::uint32_t, std::size_t> CharacterAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // Read unchecked, so `i` must be below text.size().
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t minimum = 0;
  // C0 and C1 could only start overlong forms, so they take the single-byte fallback.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return {lead, 1};
  }
  // A sequence cut off by the end must not be read past it.
  if (i + length > text.size()) return {lead, 1};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) return {lead, 1};
    // C3 A9: 3, then (3 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (next & 0x3Fu);
  }
  // Overlong forms, UTF-16 surrogates and values beyond Unicode are no UTF-8.
  if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return {lead, 1};
  }
  return {value, length};
}

}  // namespace quorbel
