/*
 * Spells raw bytes in plain ASCII for a web page. The script string and the HTML text are built by
 * the same loop over decoded characters, which moves on by the byte count the decoder returns and
 * differs only in how each character is written. Input that is not UTF-8 never fails: the decoder
 * gives up one byte at a time, so the rest is still read from the next byte on. Base64 works on
 * the bytes themselves and shares nothing with that path.
 */
#include "writer/web_escaping.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace quorbel {

namespace {

// The Unicode character at text[i], read as UTF-8, and the number of bytes it takes; a byte that
// starts no well-formed UTF-8 sequence is the Latin-1 character of its value.
std::pair<std::uint32_t, std::size_t> NextCharacter(std::string_view text, std::size_t i) {
  // Where char is signed, a byte such as 0xE9 would be negative and miss the range checks below.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t minimum = 0;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return {lead, 1};
  }
  // This comes before the loop so that it reads no byte past the end. For E2 82 the length 3
  // exceeds the size 2, so E2 stands alone, and 82 follows as a character of its own.
  if (i + length > text.size()) return {lead, 1};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) return {lead, 1};
    // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    value = (value << 6) | (next & 0x3Fu);
  }
  // Overlong forms, UTF-16 surrogates and values beyond Unicode are no UTF-8.
  if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return {lead, 1};
  }
  return {value, length};
}

// Writes the low 16 bits only, so a character from 0x10000 up must be split into two units first.
void AppendHex4(std::string& out, std::uint32_t unit) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xFu];
}

}  // namespace

std::string ScriptStringLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = NextCharacter(text, i);
    i += length;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      // "</script", "<!--" and "-->" all need a "<" or a ">"; "&" is escaped with them so that
      // the text reads the same wherever an HTML parser might look at it.
      case '<':
      case '>':
      case '&':
        AppendHex4(out, c);
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          AppendHex4(out, c);
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (c < 0x10000) {
          AppendHex4(out, c);
        } else {
          // U+1F600 leaves 0xF600, whose upper bits 0x3D give d83d and whose lower ten bits 0x200
          // give de00.
          const std::uint32_t v = c - 0x10000;
          AppendHex4(out, 0xD800 + (v >> 10));
          AppendHex4(out, 0xDC00 + (v & 0x3FFu));
        }
    }
  }
  out += '"';
  return out;
}

std::string HtmlText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = NextCharacter(text, i);
    i += length;
    // The input is taken as plain text, so a reference already in it is escaped again: "&amp;"
    // becomes "&amp;amp;".
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&#39;";
    } else if (c < 0x20 || c == 0x7F) {
      out += ' ';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += "&#" + std::to_string(c) + ";";
    }
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto at = [&](std::size_t k) -> std::uint32_t {
    return static_cast<unsigned char>(bytes[k]);
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    // "foo" is 0x666F6F, which splits into 25, 38, 61 and 47, the digits "Zm9v". The group has 24
    // bits, so its top digit needs no mask.
    const std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kDigits[group >> 18];
    out += kDigits[(group >> 12) & 63];
    out += kDigits[(group >> 6) & 63];
    out += kDigits[group & 63];
  }
  // One byte left over fills two digits, the second padded with zero bits: "f" gives "Zg==".
  if (i + 1 == bytes.size()) {
    const std::uint32_t group = at(i) << 16;
    out += kDigits[group >> 18];
    out += kDigits[(group >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const std::uint32_t group = at(i) << 16 | at(i + 1) << 8;
    out += kDigits[group >> 18];
    out += kDigits[(group >> 12) & 63];
    out += kDigits[(group >> 6) & 63];
    out += '=';
  }
  return out;
}

}  // namespace quorbel
