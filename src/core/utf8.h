// The UTF-8 of a character, for every text that spells one out: a JSON escape's, a name's
// byte read as Latin-1.
#ifndef QUORBEL_CORE_UTF8_H_
#define QUORBEL_CORE_UTF8_H_

#include <cstdint>

namespace quorbel {

/// Appends the UTF-8 of the character `code` (at most U+10FFFF) to `out`, anything with
/// push_back(char).
template <typename Out>
void AppendUtf8(Out& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace quorbel

#endif  // QUORBEL_CORE_UTF8_H_
