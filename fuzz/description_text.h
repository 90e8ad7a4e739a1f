// What the description reader must have echoed, worked out from the raw bytes alone. It
// shares no code with the reader on purpose: the fuzz targets hold the reader to it.
#ifndef QUORBEL_FUZZ_DESCRIPTION_TEXT_H_
#define QUORBEL_FUZZ_DESCRIPTION_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbel::fuzz {

inline bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

inline bool IsIdentChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
         c == '_';
}

inline bool IsSignChar(char c) {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ';';
}

inline bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

/// The description as the reader sees it: cut at the first byte 26 (Ctrl-Z), with every line
/// end (CR LF, a lone CR, a lone LF) turned into CR LF. In the result every CR is followed by
/// an LF and every LF follows a CR.
inline std::string NormalisedText(std::string_view raw) {
  std::string text;
  text.reserve(raw.size() + raw.size() / 4);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\x1a') break;
    if (c == '\r') {
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      text += "\r\n";
    } else if (c == '\n') {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  return text;
}

/// The length of the character of normalised text at `i`: a line end counts as one.
inline std::size_t CharLength(std::string_view text, std::size_t i) {
  return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

/// How much of the normalised `text` of a valid description the reader takes. The grammar
/// wants one token after the closing ";", and the scanner always holds one character beyond
/// the token it has read, so it stops after: the ";", the blanks and line ends behind it, the
/// token that follows (nothing more at the end of the text, the byte 0 alone, which counts as
/// the end), and the one character after that token. In a valid description the first ";" is
/// the closing one: a ";" anywhere else is a syntax error, but for one inside a quoted name.
inline std::size_t ReadOnSuccess(std::string_view text) {
  // Past a valid quoted name that starts at `p`, escapes and all.
  const auto past_quoted = [&text](std::size_t p) {
    for (++p; text[p] != '"'; p += text[p] == '\\' ? 2 : 1) {
    }
    return p + 1;
  };
  std::size_t semicolon = 0;
  while (semicolon < text.size() && text[semicolon] != ';') {
    semicolon = text[semicolon] == '"' ? past_quoted(semicolon) : semicolon + 1;
  }
  if (semicolon == text.size()) return text.size();
  std::size_t p = semicolon + 1;
  char c = 0;
  for (;;) {
    if (p == text.size()) return p;
    c = text[p];
    p += CharLength(text, p);
    if (!IsBlankChar(c) && c != '\r') break;
  }
  if (c == '\0') return p;  // read as the end: no look-ahead behind it
  if (c == '"') {
    p = past_quoted(p - 1);
  } else if (IsIdentChar(c)) {
    while (p < text.size() && IsIdentChar(text[p])) ++p;
  } else if (c == '#') {
    while (p < text.size() && IsDigitChar(text[p])) ++p;
  }
  // Signs, identifiers and numbers alike: the look-ahead character behind the token.
  if (p < text.size()) p += CharLength(text, p);
  return p;
}

}  // namespace quorbel::fuzz

#endif  // QUORBEL_FUZZ_DESCRIPTION_TEXT_H_
