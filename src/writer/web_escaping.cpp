/*
 * Turns raw bytes into ASCII text for three settings in a web page. The two text escapers share
 * one loop: CharacterAt decodes a character at the current position, the position moves by the
 * length it returned, and the character's value picks its spelling. Base64 skips decoding and
 * regroups the bytes as bits. No state is kept between calls.
 */
#include "writer/web_escaping.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "writer/characters.h"

namespace quorbel {

namespace {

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
    const auto [c, length] = CharacterAt(text, i);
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
    const auto [c, length] = CharacterAt(text, i);
    i += length;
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
      // The decimal code point goes out whole, with no surrogates: U+1F600 becomes &#128512;.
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
    // Without the cast, a byte from 0x80 up could sign-extend where char is signed, and `group >>
    // 18` would index past the 64 digits.
    return static_cast<unsigned char>(bytes[k]);
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kDigits[group >> 18];
    out += kDigits[(group >> 12) & 63];
    out += kDigits[(group >> 6) & 63];
    out += kDigits[group & 63];
  }
  if (i + 1 == bytes.size()) {
    // The missing bytes count as zero bits: "f" is 0x660000, whose top two digits are 25 and 32,
    // giving "Zg==".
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
